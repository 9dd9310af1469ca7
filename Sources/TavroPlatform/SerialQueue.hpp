#pragma once

#include <poll.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace tavro {

// One worker thread that runs tasks one at a time in submission order, and watches at
// most one descriptor for readiness. Byte sources and the simulator each own one, so
// that their blocking I/O never touches the main thread.
class SerialQueue {
public:
    using Task = std::function<void()>;
    // Called on the queue with the poll(2) events that fired (POLLIN, POLLOUT, POLLHUP,
    // POLLERR).
    using ReadyHandler = std::function<void(short events)>;

    explicit SerialQueue(std::string label);
    // Drops tasks that have not run yet. Safe to run on the queue itself (when the last
    // owner lets go from one of its own tasks): the worker then finishes on its own.
    ~SerialQueue();

    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    const std::string& label() const;

    void async(Task task);
    // Runs the task after the delay (negative counts as zero); no way to cancel, so the
    // task should hold its owner weakly or check a flag.
    void asyncAfter(std::chrono::milliseconds delay, Task task);
    // Runs the task and waits for it. Called on the queue itself it runs inline, since
    // waiting there could never end.
    void sync(const Task& task);

    // Watches fd for the given poll(2) events, readability unless told otherwise (a
    // socket that is connecting or has output queued also needs POLLOUT); replaces an
    // earlier watch. Called on the queue. A descriptor that is closed while watched is
    // unwatched by the queue itself.
    void watch(int fd, ReadyHandler onReady, short events = POLLIN);
    void unwatch();

    // True on the queue's worker thread.
    bool isCurrent() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace tavro
