#pragma once

#include "TavroCore/Hash.hpp"
#include "TavroCore/SourceKind.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tavro {

// One serial port of the machine with the USB identity of the adapter behind it, when
// there is one. Made with at least a path:
//   SerialPortInfo{.path = "/dev/ttyUSB0", .vendorID = 0x0403, .productID = 0x6001}
struct SerialPortInfo {
    // The device node, e.g. "/dev/ttyUSB0"; also the port's identity.
    std::string path;
    std::optional<std::int64_t> vendorID;
    std::optional<std::int64_t> productID;
    std::optional<std::string> serialNumber;
    std::optional<std::string> vendorName;
    std::optional<std::string> productName;

    const std::string& id() const { return path; }

    // The identity by which a configured device finds this port again.
    PortMatch match() const;
    // The same as a device stores it: none for a port without any identity.
    std::optional<PortMatch> storedMatch() const;

    // "Product (Vendor) – /dev/ttyUSB0", leaving out the names that are absent; the path
    // alone when there are none.
    std::string displayName() const;

    friend bool operator==(const SerialPortInfo&, const SerialPortInfo&) = default;
};

void hashAppend(Hasher& hasher, const SerialPortInfo& port);

// The order of the port list: ports with a vendor ID first, then by path (byte order)
// within each group. Stable, so equal keys keep the scan's order.
std::vector<SerialPortInfo> sortedPorts(std::vector<SerialPortInfo> ports);

} // namespace tavro
