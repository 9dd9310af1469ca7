#pragma once

#include "TavroPlatform/Uuid.hpp"

#include <functional>
#include <optional>

namespace tavro {

// Opens the monitor window, on the device when one is given.
using OpenMonitor = std::function<void(std::optional<Uuid> deviceID)>;

} // namespace tavro
