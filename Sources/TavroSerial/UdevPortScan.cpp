#include "TavroSerial/UdevPortScan.hpp"

#include "TavroSerial/UdevHandles.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <charconv>

namespace tavro {

namespace {

// An attribute's text, or nothing when it is missing or empty: an empty USB string
// descriptor names nothing, and an empty serial number must not match other empty ones.
std::optional<std::string> attribute(udev_device* device, const char* name)
{
    const char* value = udev_device_get_sysattr_value(device, name);
    if (value == nullptr || *value == '\0') {
        return std::nullopt;
    }
    return std::string(value);
}

std::optional<SerialPortInfo> portFrom(udev_device* tty)
{
    const char* node = udev_device_get_devnode(tty);
    struct stat status {};
    // Containers can show sysfs entries without the node; such a port cannot be opened.
    if (node == nullptr || ::stat(node, &status) != 0) {
        return std::nullopt;
    }
    SerialPortInfo port{.path = node};
    // The parent is owned by the tty device; no unref.
    if (udev_device* usb = udev_device_get_parent_with_subsystem_devtype(tty, "usb", "usb_device")) {
        if (auto text = attribute(usb, "idVendor")) {
            port.vendorID = parseUsbHexID(*text);
        }
        if (auto text = attribute(usb, "idProduct")) {
            port.productID = parseUsbHexID(*text);
        }
        port.serialNumber = attribute(usb, "serial");
        port.vendorName = attribute(usb, "manufacturer");
        port.productName = attribute(usb, "product");
        return port;
    }
    const char* sysname = udev_device_get_sysname(tty);
    const char* type = udev_device_get_sysattr_value(tty, "type");
    const bool hasParent = udev_device_get_parent(tty) != nullptr;
    if (sysname == nullptr
        || !isNonUsbSerialPort(sysname, hasParent, type ? std::optional<std::string_view>(type) : std::nullopt)) {
        return std::nullopt;
    }
    return port;
}

} // namespace

std::vector<SerialPortInfo> udevPortScan()
{
    std::vector<SerialPortInfo> ports;
    UdevPtr context(udev_new());
    if (!context) {
        return ports;
    }
    UdevEnumeratePtr enumerate(udev_enumerate_new(context.get()));
    if (!enumerate || udev_enumerate_add_match_subsystem(enumerate.get(), "tty") < 0
        || udev_enumerate_scan_devices(enumerate.get()) < 0) {
        return ports;
    }
    udev_list_entry* entry = nullptr;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate.get()))
    {
        // A device that vanished since the enumeration is simply left out.
        UdevDevicePtr tty(udev_device_new_from_syspath(context.get(), udev_list_entry_get_name(entry)));
        if (!tty) {
            continue;
        }
        if (auto port = portFrom(tty.get())) {
            ports.push_back(std::move(*port));
        }
    }
    return ports;
}

bool isNonUsbSerialPort(std::string_view sysname, bool hasParentDevice, std::optional<std::string_view> portType)
{
    if (!hasParentDevice) {
        return sysname.starts_with("rfcomm");
    }
    return portType != "0";
}

std::optional<std::int64_t> parseUsbHexID(std::string_view text)
{
    // By hand rather than isxdigit, which follows the locale; from_chars alone would also
    // take a sign.
    const auto isHexDigit = [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    };
    if (text.empty() || !std::all_of(text.begin(), text.end(), isHexDigit)) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

} // namespace tavro
