/*
 * Runs queued tasks, delayed tasks and the handler of one watched descriptor on a single detached
 * thread that sleeps in poll(). Other threads add work under the mutex and then write to an
 * eventfd, which ends the sleep. Each round polls, calls the handler if the descriptor is ready,
 * then runs tasks until none is left. Queue and worker share the state through a shared_ptr, so
 * the worker can finish its round after the queue object is gone.
 */
#include "TavroPlatform/SerialQueue.hpp"

#include "TavroPlatform/OwnedFd.hpp"

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <limits>
#include <map>
#include <mutex>
#include <thread>

namespace tavro {

using Clock = std::chrono::steady_clock;

struct SerialQueue::State {
    std::string label;
    // Closed with the state, once the queue and its worker have both let go: a wake after
    // the worker has ended never writes to a number that names another file by then.
    OwnedFd wakeFd;

    // Guards tasks, timers and stopping. It is released before a task or handler runs, so these
    // may call async() on their own queue.
    std::mutex mutex;
    std::deque<Task> tasks;
    std::multimap<Clock::time_point, Task> timers;
    bool stopping = false;

    // Touched only on the worker thread.
    int watchedFd = -1;
    short watchedEvents = POLLIN;
    ReadyHandler onReady;

    std::thread::id workerId;

    void wake() const
    {
        const std::uint64_t one = 1;
        // A full counter already means "wake up"; nothing to do on failure.
        [[maybe_unused]] const auto written = ::write(wakeFd.get(), &one, sizeof one);
    }

    // One read sets the counter back to zero, so several wakes cost one round. Left unread, the
    // eventfd would stay readable and poll() would return at once forever.
    void drainWake() const
    {
        std::uint64_t count = 0;
        [[maybe_unused]] const auto got = ::read(wakeFd.get(), &count, sizeof count);
    }

    // Zero when a task is waiting, -1 (sleep until woken) when there is nothing to do, else the
    // time to the earliest deadline. Work added after this returns is not missed: its wake leaves
    // the eventfd readable, so poll() returns at once.
    int pollTimeout()
    {
        std::lock_guard lock(mutex);
        if (!tasks.empty()) {
            return 0;
        }
        if (timers.empty()) {
            return -1;
        }
        // Rounded up: with 0.4 ms left, rounding down would give 0 and spin until the deadline.
        // The clamp turns an overdue deadline into 0, as poll() takes a negative timeout as
        // endless.
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(timers.begin()->first - Clock::now()).count();
        return static_cast<int>(std::clamp<long long>(wait, 0, std::numeric_limits<int>::max()));
    }

    // Takes the next runnable task: due timers first become tasks, in deadline order.
    bool takeTask(Task& task)
    {
        std::lock_guard lock(mutex);
        const auto now = Clock::now();
        // Due timers line up behind tasks already queued; those with equal deadlines keep the
        // order in which they were added.
        while (!timers.empty() && timers.begin()->first <= now) {
            tasks.push_back(std::move(timers.begin()->second));
            timers.erase(timers.begin());
        }
        if (stopping || tasks.empty()) {
            return false;
        }
        task = std::move(tasks.front());
        tasks.pop_front();
        return true;
    }

    void run()
    {
        while (true) {
            pollfd fds[2] = {{wakeFd.get(), POLLIN, 0}, {watchedFd, watchedEvents, 0}};
            // The watch slot is passed only when a descriptor is set; count also records that for
            // the check after the poll, as a handler or task may change watchedFd.
            const nfds_t count = watchedFd >= 0 ? 2 : 1;
            const int ready = ::poll(fds, count, pollTimeout());
            if (ready < 0 && errno != EINTR) {
                return;
            }
            if (fds[0].revents != 0) {
                drainWake();
            }
            {
                std::lock_guard lock(mutex);
                if (stopping) {
                    return;
                }
            }
            if (count == 2 && ready > 0 && fds[1].revents != 0) {
                // The descriptor is not open. Keeping it would make each poll() return
                // immediately, so the watch is dropped without calling the handler.
                if (fds[1].revents & POLLNVAL) {
                    watchedFd = -1;
                    onReady = nullptr;
                } else {
                    // Copied: the handler may replace or drop the watch.
                    auto handler = onReady;
                    handler(fds[1].revents);
                }
            }
            Task task;
            // A task that queues another keeps this loop going, so the descriptor is not polled
            // again until the queue is empty.
            while (takeTask(task)) {
                task();
                // Frees the captures now rather than when the next task arrives. If they held the
                // last owner of the queue, its destructor runs here and sets stopping, which ends
                // this loop and then the thread.
                task = nullptr;
            }
        }
    }
};

SerialQueue::SerialQueue(std::string label) : state_(std::make_shared<State>())
{
    state_->label = std::move(label);
    state_->wakeFd.reset(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    // The worker captures the state, not this, so it never touches a destroyed queue object.
    std::thread worker([state = state_] {
        // Thread names are limited to 15 characters; the end of the label tells most.
        const auto& label = state->label;
        const auto name = label.size() > 15 ? label.substr(label.size() - 15) : label;
        pthread_setname_np(pthread_self(), name.c_str());
        state->run();
    });
    state_->workerId = worker.get_id();
    worker.detach();
}

// Does not wait for a task that is already running. The wake is needed because an idle worker may
// be sleeping without a timeout.
SerialQueue::~SerialQueue()
{
    // Destroyed outside the lock: a task's captures may reach other queues as they go.
    std::deque<Task> dropped;
    std::multimap<Clock::time_point, Task> droppedTimers;
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
        dropped.swap(state_->tasks);
        droppedTimers.swap(state_->timers);
    }
    state_->wake();
}

const std::string& SerialQueue::label() const
{
    return state_->label;
}

void SerialQueue::async(Task task)
{
    {
        std::lock_guard lock(state_->mutex);
        state_->tasks.push_back(std::move(task));
    }
    state_->wake();
}

void SerialQueue::asyncAfter(std::chrono::milliseconds delay, Task task)
{
    // The upper bound, about 24.8 days, also keeps a huge delay from overflowing the deadline.
    const auto deadline = Clock::now() + std::clamp(delay, std::chrono::milliseconds::zero(),
                                                    std::chrono::milliseconds(std::numeric_limits<int>::max()));
    {
        std::lock_guard lock(state_->mutex);
        state_->timers.emplace(deadline, std::move(task));
    }
    // The worker may be asleep until a later deadline; waking it makes it compute its timeout
    // again.
    state_->wake();
}

void SerialQueue::sync(const Task& task)
{
    if (isCurrent()) {
        task();
        return;
    }
    std::mutex doneMutex;
    std::condition_variable doneChanged;
    bool done = false;
    // Capturing locals by reference works because the caller stays in this function until done is
    // set. Notifying under the lock keeps the caller from returning, and destroying the condition
    // variable, during the call.
    async([&] {
        task();
        std::lock_guard lock(doneMutex);
        done = true;
        doneChanged.notify_one();
    });
    std::unique_lock lock(doneMutex);
    doneChanged.wait(lock, [&] { return done; });
}

void SerialQueue::watch(int fd, ReadyHandler onReady, short events)
{
    // No lock or wake: the worker itself runs this and reads the fields again before its next
    // poll().
    state_->watchedFd = fd;
    state_->watchedEvents = events;
    state_->onReady = std::move(onReady);
}

void SerialQueue::unwatch()
{
    state_->watchedFd = -1;
    state_->onReady = nullptr;
}

bool SerialQueue::isCurrent() const
{
    return std::this_thread::get_id() == state_->workerId;
}

} // namespace tavro
