#pragma once

#include "TavroPlatform/MainLoop.hpp"

#include <limits>
#include <memory>

class QObject;

namespace tavro {

// The MainLoop of a running Qt event loop (QCoreApplication or one of its subclasses). Made
// and used on the thread that runs that loop, which it must not outlive; post() may come
// from any thread.
class QtMainLoop final : public MainLoop {
public:
    // Qt timers count int milliseconds: longer delays are waited in slices of at most
    // longestTimer, each timed afresh from the deadline.
    explicit QtMainLoop(Duration longestTimer = Duration(std::numeric_limits<int>::max()));
    // Drops all scheduled work and watches.
    ~QtMainLoop() override;

    QtMainLoop(const QtMainLoop&) = delete;
    QtMainLoop& operator=(const QtMainLoop&) = delete;

    void post(Task task) override;
    TaskHandle postAfter(Duration delay, Task task) override;
    TaskHandle repeat(Duration period, Task task) override;
    TaskHandle watchFd(int fd, Task onReadable) override;

private:
    TaskHandle schedule(Duration delay, Duration period, Task task);

    std::unique_ptr<QObject> context_;
    Duration longestTimer_;
};

} // namespace tavro
