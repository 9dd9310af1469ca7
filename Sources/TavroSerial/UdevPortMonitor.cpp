#include "TavroSerial/UdevPortMonitor.hpp"

#include "TavroSerial/UdevHandles.hpp"

#include <fcntl.h>

#include <cerrno>
#include <cstring>

namespace tavro {

namespace {

class UdevPortMonitor final : public PortMonitor {
public:
    UdevPortMonitor(UdevPtr context, UdevMonitorPtr monitor, int fd)
        : context_(std::move(context)), monitor_(std::move(monitor)), fd_(fd)
    {
    }

    int fd() const override { return fd_; }

    bool drain() override
    {
        bool changed = false;
        // Ends when the socket is empty: it is non-blocking, so this never waits.
        for (;;) {
            errno = 0;
            UdevDevicePtr device(udev_monitor_receive_device(monitor_.get()));
            if (!device) {
                // Anything but "nothing pending" (an overrun of the socket buffer, say) may
                // have cost events; a rescan is cheap and tells the truth.
                if (errno != EAGAIN && errno != EWOULDBLOCK) {
                    changed = true;
                }
                return changed;
            }
            const char* action = udev_device_get_action(device.get());
            // "change" and the like leave the set of ports as it was.
            if (action != nullptr && (std::strcmp(action, "add") == 0 || std::strcmp(action, "remove") == 0)) {
                changed = true;
            }
        }
    }

private:
    UdevPtr context_; // outlives the monitor, which refers to it
    UdevMonitorPtr monitor_;
    int fd_;
};

} // namespace

std::unique_ptr<PortMonitor> makeUdevPortMonitor()
{
    UdevPtr context(udev_new());
    if (!context) {
        return nullptr;
    }
    UdevMonitorPtr monitor(udev_monitor_new_from_netlink(context.get(), "udev"));
    if (!monitor || udev_monitor_filter_add_match_subsystem_devtype(monitor.get(), "tty", nullptr) < 0
        || udev_monitor_enable_receiving(monitor.get()) < 0) {
        return nullptr;
    }
    const int fd = udev_monitor_get_fd(monitor.get());
    if (fd < 0) {
        return nullptr;
    }
    // The drain runs on the main thread and must never block it.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) {
        return nullptr;
    }
    return std::make_unique<UdevPortMonitor>(std::move(context), std::move(monitor), fd);
}

} // namespace tavro
