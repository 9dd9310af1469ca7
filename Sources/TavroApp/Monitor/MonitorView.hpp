#pragma once

#include "TavroAppModel/AppModel.hpp"
#include "TavroAppModel/Navigation.hpp"

#include <QWidget>

namespace tavro {

// The monitor window's content: one device's traffic, with sending and test lines.
class MonitorView final : public QWidget {
public:
    MonitorView(AppModel& model, Navigation& navigation, QWidget* parent = nullptr);
};

} // namespace tavro
