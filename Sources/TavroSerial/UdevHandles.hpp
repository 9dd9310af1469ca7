/*
 * Lets one stateless deleter serve four unique_ptr aliases, so early returns release handles too;
 * wrap only references the caller owns, never a borrowed parent device.
 */
#pragma once

#include <libudev.h>

#include <memory>

namespace tavro {

// Owning handles for libudev objects, which are reference counted through *_unref.
struct UdevUnref {
    // The pointer's type selects the overload, and unique_ptr never calls it for null.
    void operator()(udev* handle) const { udev_unref(handle); }
    void operator()(udev_enumerate* handle) const { udev_enumerate_unref(handle); }
    void operator()(udev_device* handle) const { udev_device_unref(handle); }
    void operator()(udev_monitor* handle) const { udev_monitor_unref(handle); }
};

using UdevPtr = std::unique_ptr<udev, UdevUnref>;
using UdevEnumeratePtr = std::unique_ptr<udev_enumerate, UdevUnref>;
using UdevDevicePtr = std::unique_ptr<udev_device, UdevUnref>;
using UdevMonitorPtr = std::unique_ptr<udev_monitor, UdevUnref>;

} // namespace tavro
