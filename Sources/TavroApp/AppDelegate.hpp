#pragma once

#include "TavroApp/AppWindow.hpp"
#include "TavroAppModel/AppModel.hpp"
#include "TavroAppModel/Navigation.hpp"

#include <QObject>

#include <filesystem>
#include <memory>
#include <optional>

namespace tavro {

struct AppDelegateOptions {
    AppModel::Options model;
    // Where the windows keep their sizes.
    std::filesystem::path windowSettings = AppWindow::defaultSettingsFile();
};

// Starts and ends the running program: owns the application model, the navigation state
// the windows share, and the settings and monitor windows, each made on first use and
// kept. Main thread only; needs a QApplication.
class AppDelegate final : public QObject {
public:
    // Makes the model (which loads the configuration and logs the start); runs nothing.
    AppDelegate(Platform platform, AppModel::Services services, AppDelegateOptions options = {});

    AppModel& model() const { return *model_; }
    Navigation& navigation() { return navigation_; }
    // Null until first shown.
    AppWindow* settingsWindow() const { return settingsWindow_.get(); }
    AppWindow* monitorWindow() const { return monitorWindow_.get(); }

    // Launching has finished: starts the model, and opens the settings window on the
    // welcome pane when there are no devices or QX_TAVRO_SHOW_SETTINGS is set.
    void launched();
    // The user started the program again while it runs.
    void reopen();
    // The program ends: the engine stops every device, then the log gets "End".
    void terminate();

    // Brings the settings window up, selecting the pane when one is given.
    void showSettings(std::optional<Pane> pane);
    // Brings the monitor window up, showing the device when one is given.
    void showMonitor(std::optional<Uuid> deviceID);

private:
    std::shared_ptr<AppModel> model_;
    Navigation navigation_;
    std::filesystem::path windowSettings_;
    // After the model and the navigation state, so that the views observing them go first.
    std::unique_ptr<AppWindow> settingsWindow_;
    std::unique_ptr<AppWindow> monitorWindow_;
};

} // namespace tavro
