#pragma once

#include "TavroApp/OpenMonitor.hpp"
#include "TavroApp/Widgets/Symbols.hpp"
#include "TavroAppModel/AppModel.hpp"
#include "TavroPlatform/KeyboardEvents.hpp"
#include "TavroPlatform/Signal.hpp"

#include <QIcon>
#include <QMenu>
#include <QObject>
#include <QString>
#include <QSystemTrayIcon>
#include <QTimer>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tavro {

// The application's icon in the tray and its menu. The icon's symbol tells the state (at
// rest, typing paused, the last reading's outputs failed); the title, the last delivered
// value, cannot stand beside a tray icon and goes into the tooltip after the application's
// name. The menu lists every device with its state, last value and commands, and offers
// pausing, the monitor and settings windows and quitting.
//
// The menu observes nothing of its own accord: it is built anew from the current state
// each time it is about to open, so an open menu shows the moment it opened. Tray hosts
// that show a menu without announcing it get it rebuilt, coalesced, when the
// configuration or a device's status changes while it is closed. The symbol and title
// change only at creation, through the engine's output hook and through "Pause Typing".
//
// Main thread only; needs a QApplication. The model must outlive the controller.
class StatusItemController final : public QObject {
public:
    // Shows the icon (Qt embeds it when a tray appears later), builds the menu and sets
    // the engine's output hook. keyboard decides whether typing is permitted.
    StatusItemController(AppModel& model, KeyboardEvents& keyboard, std::function<void()> openSettings,
                         OpenMonitor openMonitor);

    StatusItemController(const StatusItemController&) = delete;
    StatusItemController& operator=(const StatusItemController&) = delete;

    // The symbol: paused typing wins, then an error, else at rest. The title: a blank
    // and the text, or empty without a text.
    void updateButton(const std::optional<std::string>& text, bool error);

    // A device row's state: a 10 x 10 point image with an 8 point dot in the state's colour.
    static QIcon dot(const DeviceProfile& device, const DeviceStatus* status);

    Symbol symbol() const { return symbol_; }
    const QString& title() const { return title_; }
    QSystemTrayIcon& item() { return item_; }
    QMenu& menu() { return menu_; }

protected:
    // Runs the key equivalents of the menu's items while it or one of its submenus is open.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Called by the engine once per delivered reading.
    void emitted(const Reading& reading, const DeviceProfile& profile, const std::vector<std::string>& errors);

    void rebuildMenu();
    void rebuildLater();
    void watchStatuses();
    void addDevice(const DeviceProfile& device);
    void addCommands(QMenu& submenu, const DeviceProfile& device, const DeviceStatus* status);
    void setDeviceEnabled(const Uuid& deviceID, bool enabled);
    void togglePause();
    bool typingNeedsPermission() const;

    AppModel& model_;
    KeyboardEvents& keyboard_;
    const std::function<void()> openSettings_;
    const OpenMonitor openMonitor_;

    // Before the item, which shows it.
    QMenu menu_;
    QSystemTrayIcon item_;
    Symbol symbol_ = Symbol::scalemass;
    QString title_;

    // Between aboutToShow and aboutToHide.
    bool menuOpen_ = false;
    QTimer rebuildTimer_;
    Connection configChanges_;
    Connection engineChanges_;
    std::vector<Connection> statusChanges_;
};

} // namespace tavro
