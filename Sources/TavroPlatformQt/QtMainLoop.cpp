#include "TavroPlatformQt/QtMainLoop.hpp"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>

namespace tavro {

namespace {

using Rep = MainLoop::Duration::rep;

// Deadlines saturate here; work scheduled for the end of time never runs.
constexpr Rep never = std::numeric_limits<Rep>::max();

// Deadlines count from the next whole millisecond and remaining times from the last one,
// so that work never runs before its full delay has passed.
Rep deadlineBase()
{
    return std::chrono::ceil<MainLoop::Duration>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

Rep nowMs()
{
    return std::chrono::floor<MainLoop::Duration>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// One piece of delayed work: its timer is re-armed slice by slice until the deadline.
struct Timed {
    Rep deadline = never;
    Rep longest = 0;
    MainLoop::Duration period{0}; // zero for one-shot work
    bool lastSlice = false;

    void arm(QTimer& timer)
    {
        const Rep remaining = std::max<Rep>(0, deadline - nowMs());
        lastSlice = remaining <= longest;
        timer.start(int(std::min(remaining, longest)));
    }
};

} // namespace

QtMainLoop::QtMainLoop(Duration longestTimer)
    : context_(std::make_unique<QObject>()),
      longestTimer_(std::clamp(longestTimer, Duration(1), Duration(std::numeric_limits<int>::max())))
{
}

QtMainLoop::~QtMainLoop() = default;

void QtMainLoop::post(Task task)
{
    // A queued call is an event posted to the context's thread: FIFO with the other posts,
    // and never run inline, not even when posted from that thread.
    QMetaObject::invokeMethod(context_.get(), std::move(task), Qt::QueuedConnection);
}

TaskHandle QtMainLoop::postAfter(Duration delay, Task task)
{
    return schedule(std::max(delay, Duration::zero()), Duration::zero(), std::move(task));
}

TaskHandle QtMainLoop::repeat(Duration period, Task task)
{
    period = std::max(period, Duration(1));
    return schedule(period, period, std::move(task));
}

TaskHandle QtMainLoop::schedule(Duration delay, Duration period, Task task)
{
    auto* timer = new QTimer(context_.get());
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    QPointer<QTimer> guard(timer);
    auto handle = TaskHandle::make([guard] {
        if (guard) {
            guard->stop();
            guard->deleteLater();
        }
    });
    auto timed = std::make_shared<Timed>(Timed{saturatingAdd(deadlineBase(), delay), longestTimer_.count(), period});
    QObject::connect(timer, &QTimer::timeout, timer, [timer, timed, handle, task = std::move(task)] {
        if (handle.isCancelled()) {
            return;
        }
        if (!timed->lastSlice) {
            timed->arm(*timer);
            return;
        }
        if (timed->period == Duration::zero()) {
            timer->deleteLater();
            task();
            return;
        }
        task();
        // The next turn counts from the end of this one, so a late turn is never made up
        // for; the task may have cancelled its own handle meanwhile.
        timed->deadline = saturatingAdd(deadlineBase(), timed->period);
        if (!handle.isCancelled() && timed->deadline != never) {
            timed->arm(*timer);
        }
    });
    if (timed->deadline != never) {
        timed->arm(*timer);
    }
    return handle;
}

TaskHandle QtMainLoop::watchFd(int fd, Task onReadable)
{
    auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, context_.get());
    QPointer<QSocketNotifier> guard(notifier);
    auto handle = TaskHandle::make([guard] {
        if (guard) {
            guard->setEnabled(false);
            guard->deleteLater();
        }
    });
    QObject::connect(notifier, &QSocketNotifier::activated, notifier,
                     [handle, onReadable = std::move(onReadable)] {
                         if (!handle.isCancelled()) {
                             onReadable();
                         }
                     });
    return handle;
}

} // namespace tavro
