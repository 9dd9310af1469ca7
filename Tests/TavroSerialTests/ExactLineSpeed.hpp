#pragma once

#include <cstdint>
#include <optional>

namespace tavro::test {

// The line's exact output speed in bits per second, also for rates without a B constant.
std::optional<std::uint32_t> exactLineSpeed(int fd);

} // namespace tavro::test
