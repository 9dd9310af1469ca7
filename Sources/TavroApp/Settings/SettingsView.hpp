#pragma once

#include "TavroAppModel/AppModel.hpp"
#include "TavroAppModel/Navigation.hpp"
#include "TavroPlatform/Uuid.hpp"

#include <QWidget>

#include <functional>
#include <optional>

namespace tavro {

// The settings window's content: the sidebar of devices and application panes and the
// detail of the selected one.
class SettingsView final : public QWidget {
public:
    using ShowMonitor = std::function<void(std::optional<Uuid> deviceID)>;

    SettingsView(AppModel& model, Navigation& navigation, ShowMonitor showMonitor, QWidget* parent = nullptr);
};

} // namespace tavro
