#pragma once

#include "TavroCore/DeviceProfile.hpp"
#include "TavroCore/DeviceTemplate.hpp"
#include "TavroSerial/SerialPortInfo.hpp"
#include "TavroSimKit/PTYSimulator.hpp"

#include <memory>
#include <string>
#include <vector>

// The fixed scene of the documentation pictures: four USB adapters with a simulated
// instrument behind each, and three configured devices. The port paths and names are what
// the pictures show, whatever the machine's own ports are called.
namespace tavro::SiteScene {

// P1 to P4.
std::vector<SerialPortInfo> ports();

// S1 to S4, one per port in the same order, made but not started.
std::vector<std::shared_ptr<PTYSimulator>> simulators();

// D1 to D3 from the first template with each id, on P1 to P3; D1 types with a decimal
// comma and offers its weight and tare commands first, with hot keys. Throws RenderError
// naming the first template that is missing.
std::vector<DeviceProfile> devices(const std::vector<DeviceTemplate>& templates,
                                   const std::vector<SerialPortInfo>& ports);

// The line the recognition picture tests.
inline constexpr const char* testLine = "S S     12.3456 g";

} // namespace tavro::SiteScene
