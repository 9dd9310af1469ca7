#pragma once

#include "TavroApp/Editor/DraftHolder.hpp"
#include "TavroEngine/DeviceStatus.hpp"

#include <QWidget>

#include <memory>

namespace tavro {

// The editor's third tab: the filter and the outputs of the device's readings.
class OutputTab final : public QWidget {
public:
    OutputTab(DraftHolder& draft, std::shared_ptr<DeviceStatus> status, QWidget* parent = nullptr);
};

} // namespace tavro
