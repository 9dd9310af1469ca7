#pragma once

#include "TavroApp/Widgets/FormPage.hpp"
#include "TavroAppModel/AppModel.hpp"

#include <QCheckBox>
#include <QLabel>
#include <QWidget>

namespace tavro {

// The application-wide switches, the way to the application's own files, and the one
// place where a failed save, import, export or login-item change is shown.
class GeneralView final : public QWidget {
public:
    explicit GeneralView(AppModel& model, QWidget* parent = nullptr);

private:
    void refresh();
    // A copy of the configuration with one general switch changed, committed.
    void commitSwitch(bool GeneralSettings::*field, bool value);
    void openCSVFolder();

    AppModel& model_;
    QCheckBox* showValue_;
    QCheckBox* pauseTyping_;
    QCheckBox* launchAtLogin_;
    FormSection* saveErrorSection_;
    QLabel* saveError_;
    Connection modelChanged_;
};

} // namespace tavro
