#pragma once

#include "TavroPlatform/MainLoop.hpp"
#include "TavroPlatform/OwnedFd.hpp"

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace tavro {

// A MainLoop driven by hand with a virtual clock, for deterministic tests: time moves only
// through advance(), and work runs only inside runUntilIdle(), runUntil() and advance(), on
// the thread that calls them. post() may come from any thread.
class ManualLoop final : public MainLoop {
public:
    ManualLoop();

    void post(Task task) override;
    TaskHandle postAfter(Duration delay, Task task) override;
    TaskHandle repeat(Duration period, Task task) override;
    TaskHandle watchFd(int fd, Task onReadable) override;

    // Virtual milliseconds since the loop was made.
    std::int64_t now() const { return now_; }

    // Runs posted tasks, due timers and readable watches until none is left.
    void runUntilIdle();

    // Runs work as runUntilIdle() does until done() holds, meanwhile waiting in real time for
    // tasks posted from other threads and for watched descriptors, without polling; the
    // virtual clock stands still. False when done() still fails after timeout (real time).
    // For tests that drive real byte sources, simulators and servers.
    bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);

    // Moves the clock forward step by step: every timer runs at its own deadline, seeing
    // now() equal to it, with the work it posts run before the clock moves on.
    void advance(Duration duration);

private:
    struct Timer {
        Task task;
        TaskHandle handle;
        Duration period; // zero for a one-shot timer
    };
    struct Watch {
        int fd;
        Task onReadable;
        TaskHandle handle;
    };
    using TimerKey = std::pair<std::int64_t, std::uint64_t>; // deadline, then scheduling order

    TaskHandle schedule(std::int64_t deadline, Duration period, Task task);
    bool runOnePosted();
    bool runOneDueTimer();
    bool runReadableWatches();

    // Readable while posted tasks may be waiting, so that runUntil() can sleep in poll().
    OwnedFd wake_;
    std::mutex postedMutex_;
    std::deque<Task> posted_;
    std::map<TimerKey, Timer> timers_;
    std::vector<Watch> watches_;
    std::int64_t now_ = 0;
    std::uint64_t nextOrder_ = 0;
};

} // namespace tavro
