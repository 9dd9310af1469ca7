#pragma once

#include "TavroApp/AppWindow.hpp"
#include "TavroApp/OpenMonitor.hpp"
#include "TavroApp/Tray/MissingTrayFallback.hpp"
#include "TavroApp/Tray/StatusItemController.hpp"
#include "TavroAppModel/AppModel.hpp"
#include "TavroAppModel/Navigation.hpp"

#include <QObject>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>

namespace tavro {

struct AppDelegateOptions {
    AppModel::Options model;
    // Where the windows keep their sizes.
    std::filesystem::path windowSettings = AppWindow::defaultSettingsFile();
    // How long a tray may take to appear before the settings window stands in for it.
    std::chrono::milliseconds trayGracePeriod = MissingTrayFallback::defaultGracePeriod;
};

// Starts and ends the running program: owns the application model, the navigation state
// the windows share, the tray icon with its menu, and the settings and monitor windows,
// each made on first use and kept. Main thread only; needs a QApplication.
class AppDelegate final : public QObject {
public:
    // Makes the model (which loads the configuration and logs the start); runs nothing.
    AppDelegate(Platform platform, AppModel::Services services, AppDelegateOptions options = {});

    AppModel& model() const { return *model_; }
    Navigation& navigation() { return navigation_; }
    // Null until first shown.
    AppWindow* settingsWindow() const { return settingsWindow_.get(); }
    AppWindow* monitorWindow() const { return monitorWindow_.get(); }
    // Null until launched.
    StatusItemController* statusItem() const { return statusItem_.get(); }

    // Launching has finished: starts the model, puts the icon into the tray, and opens the
    // settings window on the welcome pane when there are no devices or
    // QX_TAVRO_SHOW_SETTINGS is set. Without a tray by the end of the grace period the
    // settings window opens, and closing the last window ends the program while no tray
    // is there: a user is never left with a program running out of sight.
    void launched();
    // The user started the program again while it runs.
    void reopen();
    // The program ends: the engine stops every device, the log names each reading the
    // outputs have not finished as not delivered (nothing waits for them), then gets "End".
    void terminate();

    // Brings the settings window up, selecting the pane when one is given.
    void showSettings(std::optional<Pane> pane);
    // Brings the monitor window up, showing the device when one is given.
    void showMonitor(std::optional<Uuid> deviceID);

private:
    // The callback of the menu, the settings window and the device editor; does nothing
    // once the delegate is gone.
    OpenMonitor openMonitor();

    // Before the model, which is made from the platform they come from.
    MainLoop& loop_;
    KeyboardEvents& keyboard_;
    std::shared_ptr<AppModel> model_;
    Navigation navigation_;
    std::filesystem::path windowSettings_;
    std::chrono::milliseconds trayGracePeriod_;
    // After the model and the navigation state, so that the views observing them go first.
    std::unique_ptr<AppWindow> settingsWindow_;
    std::unique_ptr<AppWindow> monitorWindow_;
    std::unique_ptr<TrayHostWatcher> trays_;
    std::unique_ptr<StatusItemController> statusItem_;
    std::unique_ptr<MissingTrayFallback> missingTray_;
};

} // namespace tavro
