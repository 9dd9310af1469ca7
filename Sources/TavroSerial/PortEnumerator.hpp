#pragma once

#include "TavroCore/SourceKind.hpp"
#include "TavroPlatform/MainLoop.hpp"
#include "TavroSerial/PortMonitor.hpp"
#include "TavroSerial/SerialPortInfo.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavro {

// The machine's serial ports, kept current while monitoring, and the rule that finds a
// configured device's port again by its USB identity. Main thread only.
class PortEnumerator {
public:
    using Ports = std::vector<SerialPortInfo>;
    // The ports present now, in any order.
    using Scan = std::function<Ports()>;
    // A watch for ports that come and go; null when none can be made.
    using MonitorFactory = std::function<std::unique_ptr<PortMonitor>()>;
    using ChangeHandler = std::function<void(const Ports&)>;

    // Empty list, no callback, not monitoring. Scan and monitor default to udev's; tests
    // hand in their own.
    explicit PortEnumerator(MainLoop& loop, Scan scan = {}, MonitorFactory makeMonitor = {});
    // Stops monitoring.
    ~PortEnumerator();

    PortEnumerator(const PortEnumerator&) = delete;
    PortEnumerator& operator=(const PortEnumerator&) = delete;

    // Announces the list; see refresh(). Set by the owner.
    ChangeHandler onChange;

    // The list of the last scan that was taken over.
    const Ports& ports() const { return ports_; }

    // The sorted list of the ports present now, from udev.
    static Ports scan();

    // Begins watching for ports that come and go (once; a monitor that cannot be made
    // leaves it unwatched), then refreshes, on every call.
    void startMonitoring();

    // Rescans. A list that differs from ports() is taken over and announced; an unchanged
    // list is announced only when it is empty, so that while no port exists every refresh
    // reports that again. Nothing else is announced.
    void refresh();

    // Ends watching; the list and the callback stay, nothing is announced. Monitoring can
    // be started again.
    void stopMonitoring();

    bool isMonitoring() const { return monitor_ != nullptr; }

    // The path to open for a configured serial device: the configured path when a listed
    // port has exactly that path; else the path of the one port that agrees with every
    // criterion the match has (a port lacking such a value does not agree); else none,
    // also when the match is absent or has no criterion, or when several ports agree.
    static std::optional<std::string> resolve(std::string_view path, const std::optional<PortMatch>& match,
                                              const Ports& ports);

private:
    void onMonitorReadable();

    MainLoop& loop_;
    Scan scan_;
    MonitorFactory makeMonitor_;
    Ports ports_;
    std::unique_ptr<PortMonitor> monitor_;
    TaskHandle watch_;
};

} // namespace tavro
