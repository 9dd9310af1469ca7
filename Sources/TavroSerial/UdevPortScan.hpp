#pragma once

#include "TavroSerial/SerialPortInfo.hpp"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace tavro {

// The serial ports present now, in udev's order (unsorted); empty when udev cannot be
// asked. A port is a "tty" device whose device node exists and that is either
//  - below a USB device: vendor and product IDs, serial number, manufacturer and product
//    names come from that USB device (ttyUSB, ttyACM and the like), or
//  - a port by isNonUsbSerialPort().
std::vector<SerialPortInfo> udevPortScan();

// The rule for ttys without a USB parent. Virtual terminals, the console and ptmx have no
// parent device and are not ports, except Bluetooth RFCOMM links, which are virtual yet
// real serial lines. A serial-core port whose "type" attribute is "0" (PORT_UNKNOWN) is a
// placeholder the 8250 driver registers whether or not hardware is there (ttyS1..ttyS31
// on most PCs), so it is not a port either.
bool isNonUsbSerialPort(std::string_view sysname, bool hasParentDevice, std::optional<std::string_view> portType);

// A USB ID attribute as udev gives it ("0403"): hexadecimal digits only, so that it equals
// the number stored in a PortMatch. Anything else is no value.
std::optional<std::int64_t> parseUsbHexID(std::string_view text);

} // namespace tavro
