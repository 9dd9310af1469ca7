/*
 * Derives from a port's fields the match that finds it again, its label, its hash and its place in
 * the list.
 */
#include "TavroSerial/SerialPortInfo.hpp"

#include <algorithm>

namespace tavro {

PortMatch SerialPortInfo::match() const
{
    PortMatch result{.vendorID = vendorID, .productID = productID};
    if (serialNumber) {
        result.serialNumber = Text(*serialNumber);
    }
    return result;
}

std::optional<PortMatch> SerialPortInfo::storedMatch() const
{
    PortMatch result = match();
    return result.isEmpty() ? std::nullopt : std::optional(std::move(result));
}

std::string SerialPortInfo::displayName() const
{
    std::string label;
    if (productName) {
        label = *productName;
    }
    if (vendorName) {
        if (productName) {
            label += ' ';
        }
        label += '(' + *vendorName + ')';
    }
    // Tests the text, not the fields: an empty product name without a vendor also gives the bare
    // path.
    if (label.empty()) {
        return path;
    }
    return label + " \u2013 " + path;
}

void hashAppend(Hasher& hasher, const SerialPortInfo& port)
{
    // The same fields that == compares, so equal ports hash alike.
    hashAll(hasher, port.path, port.vendorID, port.productID, port.serialNumber, port.vendorName, port.productName);
}

std::vector<SerialPortInfo> sortedPorts(std::vector<SerialPortInfo> ports)
{
    std::stable_sort(ports.begin(), ports.end(), [](const SerialPortInfo& lhs, const SerialPortInfo& rhs) {
        const bool lhsUsb = lhs.vendorID.has_value();
        const bool rhsUsb = rhs.vendorID.has_value();
        if (lhsUsb != rhsUsb) {
            // Decides only when one side lacks a vendor ID: /dev/ttyUSB0 with one precedes
            // /dev/ttyS0 without, though its path sorts later.
            return lhsUsb;
        }
        return lhs.path < rhs.path;
    });
    return ports;
}

} // namespace tavro
