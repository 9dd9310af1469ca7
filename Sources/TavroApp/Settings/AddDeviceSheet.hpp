#pragma once

#include "TavroAppModel/AppModel.hpp"

#include <QDialog>

#include <functional>
#include <optional>
#include <string>

namespace tavro {

// Fills the add-device sheet in and starts a detection at once; only the site renderer
// makes one.
struct AddDevicePreset {
    std::string path;
    std::optional<PortMatch> match;
    std::string name;
    // Called after each detection of the sheet.
    std::function<void()> finished;
};

// Makes one new device from a template, on a serial port (optionally found by automatic
// detection) or a TCP endpoint, and hands it to done. Stores nothing itself.
class AddDeviceSheet final : public QDialog {
public:
    using Done = std::function<void(DeviceProfile profile)>;

    AddDeviceSheet(AppModel& model, Done done, std::optional<AddDevicePreset> preset, QWidget* parent = nullptr);
};

} // namespace tavro
