#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace tavro {

// Handle to work scheduled on a MainLoop: a delayed task, a repeating task or a
// descriptor watch. cancel() on the main thread guarantees the work never runs again,
// even when it is already due. Dropping the handle does not cancel anything.
class TaskHandle {
public:
    TaskHandle() = default;

    void cancel() const;
    bool isCancelled() const { return !state_ || state_->cancelled; }

    // For MainLoop implementations: a live handle, and a hook that releases the loop's
    // resources (a timer, a socket notifier) when the handle is cancelled.
    static TaskHandle make(std::function<void()> onCancel = {});

private:
    struct State {
        bool cancelled = false;
        std::function<void()> onCancel;
    };
    std::shared_ptr<State> state_;
};

// The main thread's queue of work. Everything but post() is called on the main thread.
class MainLoop {
public:
    using Task = std::function<void()>;
    using Duration = std::chrono::milliseconds;

    virtual ~MainLoop() = default;

    // Runs the task on the main thread in FIFO order with other posted tasks; callable
    // from any thread and never runs the task inline, not even on the main thread.
    virtual void post(Task task) = 0;

    // Runs the task once after the delay. Negative delays count as zero; huge ones
    // saturate (the task never runs) rather than wrap.
    virtual TaskHandle postAfter(Duration delay, Task task) = 0;

    // Runs the task every period, first after one period. A late turn is not made up
    // for: the next turn is one period after the task actually ran. Periods below 1 ms
    // count as 1 ms.
    virtual TaskHandle repeat(Duration period, Task task) = 0;

    // Calls onReadable on the main thread while the descriptor is readable; the handler
    // must consume what made it readable.
    virtual TaskHandle watchFd(int fd, Task onReadable) = 0;
};

// Adds a duration to a millisecond count without overflowing: the sum saturates at the
// largest and smallest representable counts.
std::chrono::milliseconds::rep saturatingAdd(std::chrono::milliseconds::rep base, MainLoop::Duration delta);

} // namespace tavro
