#include "TavroPlatform/ManualLoop.hpp"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <limits>

namespace tavro {

namespace {

// Deadlines saturate here; work scheduled for the end of time never runs.
constexpr std::int64_t never = std::numeric_limits<std::int64_t>::max();

} // namespace

ManualLoop::ManualLoop() : wake_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

void ManualLoop::post(Task task)
{
    {
        std::lock_guard lock(postedMutex_);
        posted_.push_back(std::move(task));
    }
    if (wake_.isOpen()) {
        const std::uint64_t one = 1;
        // A full counter is still readable, which is all a waiter needs.
        [[maybe_unused]] const auto written = ::write(wake_.get(), &one, sizeof one);
    }
}

TaskHandle ManualLoop::postAfter(Duration delay, Task task)
{
    return schedule(saturatingAdd(now_, std::max(delay, Duration::zero())), Duration::zero(), std::move(task));
}

TaskHandle ManualLoop::repeat(Duration period, Task task)
{
    period = std::max(period, Duration(1));
    return schedule(saturatingAdd(now_, period), period, std::move(task));
}

TaskHandle ManualLoop::watchFd(int fd, Task onReadable)
{
    auto handle = TaskHandle::make();
    watches_.push_back({fd, std::move(onReadable), handle});
    return handle;
}

TaskHandle ManualLoop::schedule(std::int64_t deadline, Duration period, Task task)
{
    auto handle = TaskHandle::make();
    timers_.emplace(TimerKey{deadline, nextOrder_++}, Timer{std::move(task), handle, period});
    return handle;
}

bool ManualLoop::runOnePosted()
{
    Task task;
    {
        std::lock_guard lock(postedMutex_);
        if (posted_.empty()) {
            return false;
        }
        task = std::move(posted_.front());
        posted_.pop_front();
    }
    task();
    return true;
}

bool ManualLoop::runOneDueTimer()
{
    if (timers_.empty() || timers_.begin()->first.first > now_ || timers_.begin()->first.first == never) {
        return false;
    }
    // Cancelled timers stay in the map until due and are dropped here, so that a handle
    // never refers back into the loop.
    auto node = timers_.extract(timers_.begin());
    Timer& timer = node.mapped();
    if (timer.handle.isCancelled()) {
        return true;
    }
    if (timer.period > Duration::zero()) {
        // Rescheduled before it runs, so that the task may cancel its own handle.
        timers_.emplace(TimerKey{saturatingAdd(now_, timer.period), nextOrder_++}, timer);
    }
    timer.task();
    return true;
}

bool ManualLoop::runReadableWatches()
{
    std::erase_if(watches_, [](const Watch& watch) { return watch.handle.isCancelled(); });
    std::vector<pollfd> fds;
    for (const auto& watch : watches_) {
        fds.push_back({watch.fd, POLLIN, 0});
    }
    if (fds.empty() || ::poll(fds.data(), fds.size(), 0) <= 0) {
        return false;
    }
    // Handlers may add or cancel watches; work on a copy of the ones that were readable.
    std::vector<Watch> readable;
    for (std::size_t i = 0; i < fds.size(); ++i) {
        if (fds[i].revents != 0) {
            readable.push_back(watches_[i]);
        }
    }
    for (const auto& watch : readable) {
        if (!watch.handle.isCancelled()) {
            watch.onReadable();
        }
    }
    return !readable.empty();
}

void ManualLoop::runUntilIdle()
{
    while (runOnePosted() || runOneDueTimer() || runReadableWatches()) {
    }
}

bool ManualLoop::runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        runUntilIdle();
        if (done()) {
            return true;
        }
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return false;
        }
        std::vector<pollfd> fds{{wake_.get(), POLLIN, 0}};
        for (const auto& watch : watches_) {
            if (!watch.handle.isCancelled()) {
                fds.push_back({watch.fd, POLLIN, 0});
            }
        }
        // Without the eventfd (descriptors exhausted) posts are only seen by looking again.
        const std::int64_t longest = wake_.isOpen() ? 60'000 : 10;
        ::poll(fds.data(), fds.size(), static_cast<int>(std::min<std::int64_t>(left.count(), longest)));
        // Reset before the tasks run, so a post that comes while they run wakes the next poll.
        std::uint64_t count = 0;
        [[maybe_unused]] const auto drained = ::read(wake_.get(), &count, sizeof count);
    }
}

void ManualLoop::advance(Duration duration)
{
    const auto target = saturatingAdd(now_, std::max(duration, Duration::zero()));
    runUntilIdle();
    while (!timers_.empty() && timers_.begin()->first.first <= target && timers_.begin()->first.first != never) {
        now_ = std::max(now_, timers_.begin()->first.first);
        runUntilIdle();
    }
    now_ = target;
    runUntilIdle();
}

} // namespace tavro
