#pragma once

#include "TavroApp/OpenMonitor.hpp"
#include "TavroApp/Widgets/StatusDot.hpp"
#include "TavroAppModel/AppModel.hpp"

#include <QAction>
#include <QMenu>

#include <memory>
#include <optional>
#include <vector>

namespace tavro {

// What the items of a device act on; outlives the device menus made with it.
struct DeviceMenuContext {
    AppModel& model;
    OpenMonitor openMonitor;
    QObject& keyFilter;
};

// One device in the tray menu: its row (name, last value and state dot) with a submenu of
// its state, path, last error, commands, "Turn Off"/"Turn On" and "Monitor…". The items are
// made once and changed in place; only the commands are made anew, when the device's
// triggers change. Main thread only.
class DeviceMenu {
public:
    // The row is not in any menu yet; it leaves the menu it is in when this goes, which
    // must not happen within the signal of one of its items (rows go in a queued rebuild).
    DeviceMenu(DeviceMenuContext& context, const Uuid& deviceID);

    DeviceMenu(const DeviceMenu&) = delete;
    DeviceMenu& operator=(const DeviceMenu&) = delete;

    const Uuid& id() const { return id_; }
    // The item that opens the submenu.
    QAction* row() const { return submenu_->menuAction(); }
    QMenu& submenu() const { return *submenu_; }

    // Shows the device with its status (none when the engine has none for it).
    void show(const DeviceProfile& device, const DeviceStatus* status);
    // Shows a new status of the device last shown.
    void show(const DeviceStatus* status);

private:
    void showCommands(const DeviceProfile& device);

    DeviceMenuContext& context_;
    const Uuid id_;
    // No widget's child: Qt walks all children of a menu each time it opens.
    std::unique_ptr<QMenu> submenu_;
    QAction* state_;
    QAction* path_;
    QAction* error_;
    // The commands go before this separator, which shows when the device has triggers.
    QAction* commandsEnd_;
    std::vector<QAction*> commands_;
    QAction* turnOnOff_;
    // What "Turn Off"/"Turn On" sets: the opposite of what the menu shows.
    std::shared_ptr<bool> enableOnChoice_ = std::make_shared<bool>(false);

    // As shown; none before the first show.
    std::optional<DeviceProfile> device_;
    std::optional<DotState> dot_;
};

} // namespace tavro
