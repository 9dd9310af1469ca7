#pragma once

#include "TavroApp/Widgets/FormPage.hpp"
#include "TavroAppModel/AppModel.hpp"
#include "TavroAppModel/Navigation.hpp"

#include <QLabel>
#include <QWidget>

namespace tavro {

// Getting started: what the application does, the three steps to a working device with
// the buttons that begin them, and the message of a configuration file found unreadable.
class WelcomeView final : public QWidget {
public:
    WelcomeView(AppModel& model, Navigation& navigation, QWidget* parent = nullptr);

private:
    void showLoadError();

    AppModel& model_;
    FormSection* loadErrorSection_;
    QLabel* loadError_;
    Connection modelChanged_;
};

} // namespace tavro
