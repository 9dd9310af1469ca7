#pragma once

#include "TavroCore/Reading.hpp"
#include "TavroEngine/MonitorEntry.hpp"
#include "TavroPlatform/Signal.hpp"
#include "TavroPlatform/Uuid.hpp"
#include "TavroSerial/SourceState.hpp"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

namespace tavro {

// The observable fields of a DeviceStatus; a notification names the one that changed.
// isConnected() and stateText() change with state.
enum class DeviceStatusField {
    name,
    state,
    resolvedPath,
    lastReading,
    lastEmitted,
    lastError,
    counter,
    received,
    monitor,
    monitorPaused,
};

// What the user sees of one configured device: connection state, last readings and
// error, counters and the traffic monitor. The engine keeps one per configured device for
// as long as it stays configured and shares it (std::shared_ptr) with each session that
// runs the device, so counters and monitor survive reconnections and profile changes.
// Main thread only.
//
// Setters store the value and notify `changed` only when it differs from the old one
// (absent and present differ, also an empty text; readings compare in every field). The
// increments, every append and trim of the monitor, and clearMonitor() always notify.
// Notifications come after the value is stored; observers must not mutate the status
// re-entrantly but post instead.
class DeviceStatus {
public:
    // The monitor keeps the newest this many entries.
    static constexpr std::size_t monitorLimit = 500;

    // State disconnected without reason, nothing else known yet.
    DeviceStatus(Uuid id, std::string name);

    DeviceStatus(const DeviceStatus&) = delete;
    DeviceStatus& operator=(const DeviceStatus&) = delete;

    Signal<DeviceStatusField> changed;

    // The device profile's id.
    const Uuid& id() const { return id_; }
    const std::string& name() const { return name_; }
    const SourceState& state() const { return state_; }
    // The connection actually used: the serial path after resolution (before aliasing) or
    // "host:port"; none while no serial port is available.
    const std::optional<std::string>& resolvedPath() const { return resolvedPath_; }
    // The last reading parsed, before filtering.
    const std::optional<Reading>& lastReading() const { return lastReading_; }
    // The last reading that passed the filter.
    const std::optional<Reading>& lastEmitted() const { return lastEmitted_; }
    const std::optional<std::string>& lastError() const { return lastError_; }
    // Readings that passed the filter since the status was made.
    std::int64_t counter() const { return counter_; }
    // Bytes received since the status was made.
    std::int64_t received() const { return received_; }
    // Oldest first, at most monitorLimit entries.
    const std::deque<MonitorEntry>& monitor() const { return monitor_; }
    bool monitorPaused() const { return monitorPaused_; }

    void setName(std::string name);
    void setState(SourceState state);
    void setResolvedPath(std::optional<std::string> path);
    void setLastReading(std::optional<Reading> reading);
    void setLastEmitted(std::optional<Reading> reading);
    void setLastError(std::optional<std::string> error);
    void setCounter(std::int64_t counter);
    void setReceived(std::int64_t received);
    void setMonitorPaused(bool paused);

    // In-place increments; always notify.
    void incrementCounter();
    void addReceived(std::int64_t count);

    // Appends the entry unless the monitor is paused (then it is lost), and drops the
    // oldest entries beyond monitorLimit; the append and the trim notify separately.
    void log(MonitorEntry entry);
    // Empties the monitor; always notifies, also when empty or paused.
    void clearMonitor();

    // state is connected.
    bool isConnected() const;
    // state as display text through the text table.
    std::string stateText() const;

private:
    template <class T>
    void store(T& field, T value, DeviceStatusField which);

    const Uuid id_;
    std::string name_;
    SourceState state_;
    std::optional<std::string> resolvedPath_;
    std::optional<Reading> lastReading_;
    std::optional<Reading> lastEmitted_;
    std::optional<std::string> lastError_;
    std::int64_t counter_ = 0;
    std::int64_t received_ = 0;
    std::deque<MonitorEntry> monitor_;
    bool monitorPaused_ = false;
};

} // namespace tavro
