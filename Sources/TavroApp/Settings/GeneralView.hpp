#pragma once

#include "TavroApp/Widgets/FormPage.hpp"
#include "TavroAppModel/AppModel.hpp"

#include <QCheckBox>
#include <QLabel>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <string_view>

namespace tavro {

// The application-wide switches, the way to the application's own files (with the path
// to open by hand when the desktop cannot), and the one place where a failed save, import,
// export or login-item change is shown.
class GeneralView final : public QWidget {
public:
    explicit GeneralView(AppModel& model, QWidget* parent = nullptr);

private:
    void refresh();
    // A copy of the configuration with one general switch changed, committed.
    void commitSwitch(bool GeneralSettings::*field, bool value);
    void openCSVFolder();
    // Hides the line about a file the desktop could not show or open.
    void clearOpenFailure();
    // Says that the desktop could not show or open the path, if it is there: message has a
    // {path}.
    std::function<void()> reportOpenFailure(std::string_view message, const std::filesystem::path& path);

    AppModel& model_;
    QCheckBox* showValue_;
    QCheckBox* pauseTyping_;
    QCheckBox* launchAtLogin_;
    FormSection* files_;
    QLabel* openFailure_;
    FormSection* saveErrorSection_;
    QLabel* saveError_;
    Connection modelChanged_;
};

} // namespace tavro
