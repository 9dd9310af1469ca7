#pragma once

#include "TavroCore/DeviceProfile.hpp"
#include "TavroCore/Reading.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace tavro {

// One way a reading leaves the system (typed, logged, written to a spreadsheet). The engine
// awaits each sink in turn on the main thread, one reading at a time.
class OutputSink {
public:
    // Absent: delivered, or this sink is not configured in the profile. Present: why the
    // reading was not delivered, without the sink's name (the engine puts it in front).
    using Result = std::optional<std::string>;
    using Done = std::function<void(Result)>;

    virtual ~OutputSink() = default;

    // The display name that the engine puts before the sink's reasons.
    virtual std::string name() const = 0;

    // Delivers the reading. counter is the device's count of emitted readings (0 when the
    // device has no status any more). done is called exactly once, on the main thread,
    // possibly before emit returns; a sink destroyed before it has finished drops the call.
    virtual void emit(const Reading& reading, const DeviceProfile& profile, std::int64_t counter, Done done) = 0;
};

} // namespace tavro
