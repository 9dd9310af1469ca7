#pragma once

#include "TavroSerial/PortMonitor.hpp"

#include <memory>

namespace tavro {

// A monitor on udev's netlink group for "tty" devices: it reports ports that were added
// or removed once udev has made their device nodes. Null when the socket cannot be made.
// Where no udev daemon runs (a container) it is made but never reports anything.
std::unique_ptr<PortMonitor> makeUdevPortMonitor();

} // namespace tavro
