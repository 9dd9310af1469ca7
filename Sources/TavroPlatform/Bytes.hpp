#pragma once

#include <cstdint>
#include <vector>

namespace tavro {

// Bytes as they travel to and from a device.
using Bytes = std::vector<std::uint8_t>;

} // namespace tavro
