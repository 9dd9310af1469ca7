#pragma once

#include "TavroCore/DeviceProfile.hpp"
#include "TavroCore/Filter.hpp"
#include "TavroCore/Framer.hpp"
#include "TavroCore/Parser.hpp"
#include "TavroCore/Reading.hpp"
#include "TavroEngine/DeviceStatus.hpp"
#include "TavroEngine/MonitorEntry.hpp"
#include "TavroEngine/SourceFactory.hpp"
#include "TavroPlatform/Bytes.hpp"
#include "TavroPlatform/MainLoop.hpp"
#include "TavroSerial/ByteSource.hpp"
#include "TavroSerial/SourceState.hpp"

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavro {

// Runs one enabled device for one fixed version of its profile: opens its byte source,
// cuts the bytes into frames, parses and filters them, hands every reading that passes
// to onEmit, reconnects after failures (1, 2, 4, 8, then every 10 s), sends the commands
// after connecting and on the interval triggers, and records all of it in the device's
// status. A changed profile gets a new session; the status stays.
//
// Main thread only. The source calls back on its own queue; each callback is posted to
// the loop holding the session weakly. Timers and deferred work hold it weakly too, so
// none keeps a session alive. Once stopped, the session writes nothing more into the
// status, not even for callbacks that were already posted: the status may by then belong
// to the device's next session.
//
// Lives behind a shared_ptr (create()). The loop must outlive the session and its sources.
class DeviceSession final : public std::enable_shared_from_this<DeviceSession> {
    class Token {
        explicit Token() = default;
        friend DeviceSession;
    };

public:
    // Wall-clock time for parsing, filtering and monitor entries.
    using Clock = std::function<std::chrono::system_clock::time_point()>;
    // Where emitted readings go.
    using EmitHook = std::function<void(const Reading& reading, const DeviceProfile& profile)>;
    // The serial port to use for a configured path and USB identity; none when none fits.
    using ResolvePathHook =
        std::function<std::optional<std::string>(const std::string& path, const std::optional<PortMatch>& match)>;
    // The path actually opened for a resolved port path (an alias target, or the path).
    using OpenPathHook = std::function<std::string(const std::string& path)>;

    // Bytes the framer may hold for a frame that never ends.
    static constexpr std::size_t framerLimit = 4096;
    // Interval triggers below this period get no timer.
    static constexpr std::chrono::milliseconds minimumInterval{50};
    // An idle-gap rule waits at least this long after the last chunk.
    static constexpr std::chrono::milliseconds minimumIdleGap{10};
    static constexpr std::chrono::milliseconds firstRetryDelay{1000};
    static constexpr std::chrono::milliseconds maximumRetryDelay{10000};

    // Stores everything; opens nothing and logs nothing. An empty factory makes real
    // sources (makeByteSource); an empty clock is the system clock. The factory must not
    // return null.
    static std::shared_ptr<DeviceSession> create(DeviceProfile profile, std::shared_ptr<DeviceStatus> status,
                                                 MainLoop& loop, SourceFactory makeSource = {}, Clock clock = {});
    DeviceSession(Token, DeviceProfile profile, std::shared_ptr<DeviceStatus> status, MainLoop& loop,
                  SourceFactory makeSource, Clock clock);
    // Cancels the timers and work items, which would do nothing any more; releases the
    // source without stopping it (SerialPort and TCPSource close themselves). The engine
    // stops a session before it drops it.
    ~DeviceSession();

    DeviceSession(const DeviceSession&) = delete;
    DeviceSession& operator=(const DeviceSession&) = delete;

    // Hooks, set before start(). Without resolvePath the configured path is used when a
    // file exists there; without openPath the resolved path is opened; without onEmit
    // emitted readings go nowhere.
    EmitHook onEmit;
    ResolvePathHook resolvePath;
    OpenPathHook openPath;

    const DeviceProfile& profile() const { return profile_; }
    const std::shared_ptr<DeviceStatus>& status() const { return status_; }
    // True until start() and again after stop().
    bool stopped() const { return stopped_; }

    // Called once: logs the pattern's compile error if any, connects, and starts one
    // repeating timer per trigger with an interval of at least minimumInterval, which
    // sends the trigger's command labelled with its name, connected or not.
    void start();

    // For good: ends timers, pending work and the source; the state becomes disconnected
    // without reason. Bytes still in the framer are not processed.
    void stop();

    // One connection attempt, replacing the current source; nothing once stopped. A TCP
    // device shows "host:port" as resolved path; a serial device without an available
    // port shows disconnected "Port not available" and retries on the schedule.
    void connect();

    // Cancels a pending reconnection, for a caller that connects at once instead.
    void cancelRetry();

    // Sends a command in escape notation when connected, with a tx entry; otherwise an
    // error entry "{label}: not connected". Nothing is queued for later.
    void send(std::string_view command, const std::string& label);

    // Parses, filters, counts and emits one frame as if it had been received, without an
    // rx entry and without touching the framer or the byte counter (test lines).
    void handleFrame(const Bytes& frame);

private:
    void openSource(const std::string& path);
    void releaseSource();
    bool isCurrentSource(std::uint64_t generation) const;
    void received(const Bytes& bytes);
    void stateChanged(const SourceState& state);
    void connected();
    void failed(const std::string& reason);
    void armIdleFlush(std::int64_t gapMs);
    void flushFramer();
    void scheduleRetry();
    void log(MonitorKind kind, Bytes bytes, std::string text);

    const DeviceProfile profile_;
    const std::shared_ptr<DeviceStatus> status_;
    MainLoop& loop_;
    const SourceFactory makeSource_;
    const Clock clock_;

    std::shared_ptr<ByteSource> source_;
    // Counts the sources opened, so that reports of an earlier one are told apart.
    std::uint64_t sourceGeneration_ = 0;
    Framer framer_;
    const Parser parser_;
    FilterState filter_;
    TaskHandle idleWork_;
    TaskHandle retryWork_;
    std::vector<TaskHandle> intervalTimers_;
    std::chrono::milliseconds retryDelay_ = firstRetryDelay;
    bool stopped_ = true;
};

} // namespace tavro
