#pragma once

#include "TavroApp/OpenMonitor.hpp"
#include "TavroApp/OpenSettings.hpp"
#include "TavroApp/Tray/DeviceMenu.hpp"
#include "TavroApp/Tray/TrayHostWatcher.hpp"
#include "TavroApp/Widgets/Symbols.hpp"
#include "TavroAppModel/AppModel.hpp"
#include "TavroPlatform/KeyboardEvents.hpp"
#include "TavroPlatform/Signal.hpp"

#include <QMenu>
#include <QObject>
#include <QStyle>
#include <QString>
#include <QSystemTrayIcon>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tavro {

// The application's icon in the tray and its menu. The icon's symbol tells the state (at
// rest, typing paused, the last reading's outputs failed); the title, the last delivered
// value, cannot stand beside a tray icon and goes into the tooltip after the application's
// name. The menu lists every device with its state, last value and commands, and offers
// pausing, the monitor and settings windows and quitting.
//
// The menu's items are made once and changed in place, so that a tray host showing the
// menu over D-Bus keeps its ids and is sent only what changed: changes of the
// configuration and of the devices' statuses are gathered and shown at most four times a
// second, and at once when the menu is about to open. Only rows of devices that come or go
// and a device's commands are made anew. Where the devices would not fit on the screen
// beside the other items, they move into a "Devices" submenu that scrolls.
//
// The icon is made once a tray is there (see TrayHostWatcher). Its symbol and title
// change only at creation, through the engine's output hook and through "Pause Typing";
// trays redraw whenever they are given an icon or a tooltip, so they get a new one only
// when it differs, and a tooltip at most four times a second.
//
// Main thread only; needs a QApplication. The model must outlive the controller.
class StatusItemController final : public QObject {
public:
    // Builds the menu, sets the engine's output hook and shows the icon as soon as a tray
    // is there. keyboard decides whether typing is possible.
    StatusItemController(AppModel& model, KeyboardEvents& keyboard, TrayHostWatcher& trays, OpenSettings openSettings,
                         OpenMonitor openMonitor);

    StatusItemController(const StatusItemController&) = delete;
    StatusItemController& operator=(const StatusItemController&) = delete;

    // The symbol: paused typing wins, then an error, else at rest. The title: a blank
    // and the text, or empty without a text.
    void updateButton(const std::optional<std::string>& text, bool error);

    Symbol symbol() const { return symbol_; }
    const QString& title() const { return title_; }
    // The application's name and the title, as the icon's tooltip shows them.
    const QString& toolTip() const { return toolTip_; }
    // Null until a tray is there.
    QSystemTrayIcon* item() const { return item_.get(); }
    QMenu& menu() { return menu_; }

protected:
    // Runs the key equivalents of the menu's items while it or one of its submenus is
    // open.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showIcon();
    // Gives the tray a new tooltip at most four times a second.
    void showToolTip();
    // Called by the engine once per delivered reading.
    void emitted(const Reading& reading, const DeviceProfile& profile, const std::vector<std::string>& errors);

    void watchStatuses();
    void configChanged();
    void statusChanged(const Uuid& deviceID);
    void showChangesSoon();
    // Shows what changed since the last time.
    void showChanges();
    void showConfig();
    void showDevices(const std::vector<DeviceProfile>& devices);
    void showPermissionWarning();
    // Puts the device rows into the "Devices" submenu or back into the menu.
    void setGrouped(bool grouped);
    bool devicesFit(std::size_t count);
    QMenu& rowsMenu() { return grouped_ ? *devicesMenu_ : menu_; }
    // Where the rows end in rowsMenu(); null for its end.
    QAction* rowsEnd() const { return grouped_ ? nullptr : noDevices_; }

    void togglePause();

    AppModel& model_;
    KeyboardEvents& keyboard_;
    const OpenSettings openSettings_;

    // The "Devices" submenu's, before the menu that holds it.
    std::unique_ptr<QStyle> scrollingStyle_;
    // Before the items, the rows and the icon, which use them.
    QMenu menu_;
    DeviceMenuContext deviceContext_;
    QMenu* devicesMenu_;
    QAction* noDevices_;
    QAction* permission_;
    QAction* pause_;
    // In the order shown, with an index by device.
    std::vector<std::unique_ptr<DeviceMenu>> rows_;
    std::map<Uuid, DeviceMenu*> rowsByID_;
    bool grouped_ = false;
    bool anyDeviceTypes_ = false;

    std::unique_ptr<QSystemTrayIcon> item_;
    Symbol symbol_ = Symbol::scalemass;
    QString title_;
    QString toolTip_;
    QTimer holdToolTip_;

    QTimer showChangesLater_;
    bool configChanged_ = false;
    std::set<Uuid> changedStatuses_;
    Connection trayAppears_;
    Connection configChanges_;
    Connection engineChanges_;
    std::vector<Connection> statusChanges_;
};

} // namespace tavro
