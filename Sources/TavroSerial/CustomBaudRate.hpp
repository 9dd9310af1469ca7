#pragma once

#include <cstdint>

namespace tavro {

// Sets the exact line speed rate (input and output) on an open terminal, for rates that
// have no B constant. Returns 0, or the error number: EINVAL for a rate that is not
// positive or does not fit the kernel's speed field, else what the kernel refused with.
int setCustomBaudRate(int fd, std::int64_t rate);

} // namespace tavro
