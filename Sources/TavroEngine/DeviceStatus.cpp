/*
 * Keeps what is known of one device and tells observers which field moved. The plain setters share
 * one path that compares, stores and then notifies, so repeating a value is silent. The increments
 * and the monitor operations write their fields directly and do not compare, and an entry logged
 * while the monitor is paused leaves no trace. The two state queries are computed from the stored
 * state on each call, so there is no second copy to keep in step.
 */
#include "TavroEngine/DeviceStatus.hpp"

#include "TavroCore/Loc.hpp"

#include <utility>

namespace tavro {

DeviceStatus::DeviceStatus(Uuid id, std::string name) : id_(id), name_(std::move(name)) {}

template <class T>
void DeviceStatus::store(T& field, T value, DeviceStatusField which)
{
    // Compared before the assignment, because afterwards the old value is gone and the new one has
    // been moved from. Storing 7 over 7 stays silent; 8 over 7 notifies.
    const bool differs = !(field == value);
    // Stored also when equal: equal readings or texts may still differ in their bytes.
    field = std::move(value);
    if (differs) {
        changed.notify(which);
    }
}

void DeviceStatus::setName(std::string name)
{
    store(name_, std::move(name), DeviceStatusField::name);
}

void DeviceStatus::setState(SourceState state)
{
    store(state_, std::move(state), DeviceStatusField::state);
}

void DeviceStatus::setResolvedPath(std::optional<std::string> path)
{
    store(resolvedPath_, std::move(path), DeviceStatusField::resolvedPath);
}

void DeviceStatus::setLastReading(std::optional<Reading> reading)
{
    store(lastReading_, std::move(reading), DeviceStatusField::lastReading);
}

void DeviceStatus::setLastEmitted(std::optional<Reading> reading)
{
    store(lastEmitted_, std::move(reading), DeviceStatusField::lastEmitted);
}

void DeviceStatus::setLastError(std::optional<std::string> error)
{
    store(lastError_, std::move(error), DeviceStatusField::lastError);
}

void DeviceStatus::setCounter(std::int64_t counter)
{
    store(counter_, counter, DeviceStatusField::counter);
}

void DeviceStatus::setReceived(std::int64_t received)
{
    store(received_, received, DeviceStatusField::received);
}

void DeviceStatus::setMonitorPaused(bool paused)
{
    store(monitorPaused_, paused, DeviceStatusField::monitorPaused);
}

void DeviceStatus::incrementCounter()
{
    ++counter_;
    changed.notify(DeviceStatusField::counter);
}

void DeviceStatus::addReceived(std::int64_t count)
{
    received_ += count;
    changed.notify(DeviceStatusField::received);
}

void DeviceStatus::log(MonitorEntry entry)
{
    if (monitorPaused_) {
        return;
    }
    monitor_.push_back(std::move(entry));
    changed.notify(DeviceStatusField::monitor);
    // With 500 entries held, the append makes 501; the end minus 500 is then the second entry, so
    // just the oldest goes. An observer of the first notification sees 501 entries, one of the
    // second sees 500.
    if (monitor_.size() > monitorLimit) {
        monitor_.erase(monitor_.begin(), monitor_.end() - static_cast<std::ptrdiff_t>(monitorLimit));
        changed.notify(DeviceStatusField::monitor);
    }
}

void DeviceStatus::clearMonitor()
{
    monitor_.clear();
    changed.notify(DeviceStatusField::monitor);
}

bool DeviceStatus::isConnected() const
{
    // A source that is still connecting does not count as connected.
    return std::holds_alternative<SourceState::Connected>(state_.value);
}

std::string DeviceStatus::stateText() const
{
    // std::visit needs an overload for each alternative of the state, so one added to SourceState
    // needs its text here too.
    struct Visitor {
        std::string operator()(const SourceState::Failed& failed) const
        {
            return Loc::loc("Error: {reason}", {{"reason", failed.reason}});
        }
        std::string operator()(const SourceState::Connected&) const { return Loc::loc("connected"); }
        std::string operator()(const SourceState::Connecting&) const { return Loc::loc("connecting…"); }
        std::string operator()(const SourceState::Disconnected& disconnected) const
        {
            // Presence decides, not content: an empty but present reason still takes the form with
            // parentheses.
            if (!disconnected.reason) {
                return Loc::loc("disconnected");
            }
            return Loc::loc("disconnected ({reason})", {{"reason", *disconnected.reason}});
        }
    };
    return std::visit(Visitor{}, state_.value);
}

} // namespace tavro
