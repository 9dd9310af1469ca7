#pragma once

#include "TavroApp/OpenMonitor.hpp"
#include "TavroAppModel/AppModel.hpp"
#include "TavroAppModel/Navigation.hpp"

#include <QWidget>

namespace tavro {

// The settings window's content: the sidebar of devices and application panes and the
// detail of the selected one.
class SettingsView final : public QWidget {
public:
    SettingsView(AppModel& model, Navigation& navigation, OpenMonitor openMonitor, QWidget* parent = nullptr);
};

} // namespace tavro
