#pragma once

#include "TavroPlatform/OwnedFd.hpp"
#include "TavroSerial/PortEnumerator.hpp"
#include "TavroSerial/PortMonitor.hpp"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace tavro::test {

// Stands in for udev: the test sets the ports that a scan finds and announces a change,
// which the main loop sees as a readable monitor descriptor like udev's. Must outlive the
// enumerators made from it.
class FakePortWatch {
public:
    std::vector<SerialPortInfo> ports;

    PortEnumerator::Scan scan()
    {
        return [this] { return ports; };
    }

    PortEnumerator::MonitorFactory monitor()
    {
        return [this] { return std::make_unique<Monitor>(event_.get()); };
    }

    // A port came or went; the loop's next turn rescans.
    void announce() const
    {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(event_.get(), &one, sizeof one);
    }

private:
    class Monitor final : public PortMonitor {
    public:
        explicit Monitor(int fd) : fd_(fd) {}
        int fd() const override { return fd_; }
        bool drain() override
        {
            std::uint64_t count = 0;
            return ::read(fd_, &count, sizeof count) == sizeof count;
        }

    private:
        int fd_;
    };

    OwnedFd event_{::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)};
};

} // namespace tavro::test
