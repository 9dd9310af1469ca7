#include "TavroSerial/PortEnumerator.hpp"

#include "TavroSerial/UdevPortMonitor.hpp"
#include "TavroSerial/UdevPortScan.hpp"

#include <algorithm>

namespace tavro {

PortEnumerator::PortEnumerator(MainLoop& loop, Scan scan, MonitorFactory makeMonitor)
    : loop_(loop),
      scan_(scan ? std::move(scan) : Scan(udevPortScan)),
      makeMonitor_(makeMonitor ? std::move(makeMonitor) : MonitorFactory(makeUdevPortMonitor))
{
}

PortEnumerator::~PortEnumerator()
{
    stopMonitoring();
}

PortEnumerator::Ports PortEnumerator::scan()
{
    return sortedPorts(udevPortScan());
}

void PortEnumerator::startMonitoring()
{
    if (!monitor_) {
        monitor_ = makeMonitor_();
        if (monitor_) {
            // Cancelled before the monitor or this object goes, so the raw pointer is safe.
            watch_ = loop_.watchFd(monitor_->fd(), [this] { onMonitorReadable(); });
        }
    }
    refresh();
}

void PortEnumerator::refresh()
{
    Ports scanned = sortedPorts(scan_());
    if (scanned != ports_) {
        ports_ = std::move(scanned);
    } else if (!ports_.empty()) {
        return;
    }
    if (onChange) {
        // Copies, so that a handler that replaces itself or refreshes again is safe.
        const ChangeHandler handler = onChange;
        const Ports announced = ports_;
        handler(announced);
    }
}

void PortEnumerator::stopMonitoring()
{
    watch_.cancel();
    watch_ = TaskHandle();
    monitor_.reset();
}

void PortEnumerator::onMonitorReadable()
{
    if (monitor_ && monitor_->drain()) {
        refresh();
    }
}

std::optional<std::string> PortEnumerator::resolve(std::string_view path, const std::optional<PortMatch>& match,
                                                   const Ports& ports)
{
    // Byte for byte: the path names a file.
    if (std::any_of(ports.begin(), ports.end(), [&](const SerialPortInfo& port) { return port.path == path; })) {
        return std::string(path);
    }
    if (!match || match->isEmpty()) {
        return std::nullopt;
    }
    const auto agrees = [&](const SerialPortInfo& port) {
        if (match->vendorID && port.vendorID != match->vendorID) {
            return false;
        }
        if (match->productID && port.productID != match->productID) {
            return false;
        }
        if (match->serialNumber && !(port.serialNumber && Text(*port.serialNumber) == *match->serialNumber)) {
            return false;
        }
        return true;
    };
    const SerialPortInfo* found = nullptr;
    for (const auto& port : ports) {
        if (agrees(port)) {
            if (found) {
                return std::nullopt;
            }
            found = &port;
        }
    }
    if (!found) {
        return std::nullopt;
    }
    return found->path;
}

} // namespace tavro
