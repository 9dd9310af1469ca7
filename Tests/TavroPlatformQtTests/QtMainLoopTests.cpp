/*
 * Runs QtMainLoop on a real Qt event loop and checks its posting, delays, repeats, cancelling and
 * descriptor watching against the steady clock. Queued work gets its turn only while Qt processes
 * events, so each test first sets up tasks and then turns the loop through runUntil or runFor.
 * Callbacks run on the test's own thread and can therefore change its local variables without a
 * lock. Time checks are mostly lower bounds, since a busy machine can delay a callback but must
 * not bring it forward.
 */
#include "TavroPlatformQt/QtMainLoop.hpp"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <functional>
#include <limits>
#include <thread>
#include <vector>

namespace tavro {
namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

// Runs the Qt event loop until the condition holds or the time is up.
bool runUntil(const std::function<bool()>& done, milliseconds timeout)
{
    const auto deadline = Clock::now() + timeout;
    while (!done() && Clock::now() < deadline) {
        // A nested loop that quits after 1 ms keeps each pass short, so the condition and the
        // deadline are looked at again even when no other event arrives.
        QEventLoop loop;
        QTimer::singleShot(1ms, &loop, &QEventLoop::quit);
        loop.exec();
    }
    // Asked once more so that a condition met during the last pass still counts as success.
    return done();
}

void runFor(milliseconds duration)
{
    runUntil([] { return false; }, duration);
}

std::int64_t msSince(Clock::time_point start)
{
    return std::chrono::duration_cast<milliseconds>(Clock::now() - start).count();
}

// Member order matters: QCoreApplication keeps referring to argc and argv, so they come before it,
// and the main loop comes last so that it is destroyed while the application still exists.
struct QtMainLoopTest : ::testing::Test {
    int argc = 1;
    char name[16] = "QtMainLoopTest";
    char* argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};
    QtMainLoop loop;
};

TEST_F(QtMainLoopTest, PostRunsInOrderFromAnyThreadAndNeverInline)
{
    std::vector<int> order;
    loop.post([&] {
        order.push_back(1);
        loop.post([&] { order.push_back(3); });
        order.push_back(2);
    });
    // Nothing has turned the event loop yet, so even a post from the loop's own thread must still
    // be waiting.
    EXPECT_TRUE(order.empty());

    constexpr int threads = 4, perThread = 200;
    std::vector<std::vector<int>> seen(threads);
    std::atomic<int> ran = 0;
    std::vector<std::thread> posters;
    for (int t = 0; t < threads; ++t) {
        posters.emplace_back([&, t] {
            for (int i = 0; i < perThread; ++i) {
                loop.post([&, t, i] {
                    EXPECT_EQ(QThread::currentThread(), app.thread());
                    // The vectors need no lock because the posted tasks, unlike the posting
                    // threads, all run on the application's thread.
                    seen[t].push_back(i);
                    ++ran;
                });
            }
        });
    }
    for (auto& poster : posters) {
        poster.join();
    }
    // Waits for 4 * 200 = 800 counted tasks and the three entries in order, as the nested post may
    // land behind tasks from other threads.
    ASSERT_TRUE(runUntil([&] { return ran == threads * perThread && order.size() == 3; }, 5s));
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    for (const auto& one : seen) {
        for (int i = 0; i < perThread; ++i) {
            ASSERT_EQ(one[i], i);
        }
    }
}

TEST_F(QtMainLoopTest, CancelGuaranteesTheTaskNeverRuns)
{
    int runs = 0;
    loop.postAfter(5ms, [&] { ++runs; }).cancel();

    // Both become due while the loop is busy; whichever runs first cancels the other.
    TaskHandle first, second;
    int firstRuns = 0, secondRuns = 0;
    first = loop.postAfter(5ms, [&] {
        ++firstRuns;
        second.cancel();
    });
    second = loop.postAfter(5ms, [&] {
        ++secondRuns;
        first.cancel();
    });
    // Keeps the loop busy well past 5 ms, so both timers are overdue together and the second is
    // cancelled when it is already due.
    loop.post([] { std::this_thread::sleep_for(30ms); });

    TaskHandle self;
    int repeats = 0;
    self = loop.repeat(2ms, [&] {
        ++repeats;
        self.cancel();
    });

    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    int readable = 0;
    auto watch = loop.watchFd(fds[0], [&] { ++readable; });
    ASSERT_EQ(::write(fds[1], "x", 1), 1);
    // The byte is already in the pipe, but the loop has not turned since, so cancelling now must
    // suppress a notification that is ready to go.
    watch.cancel();

    runFor(100ms);
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(firstRuns + secondRuns, 1);
    EXPECT_EQ(repeats, 1);
    EXPECT_EQ(readable, 0);
    ::close(fds[0]);
    ::close(fds[1]);
}

TEST_F(QtMainLoopTest, DelayedWorkWaitsItsDelay)
{
    const auto start = Clock::now();
    std::vector<std::pair<char, std::int64_t>> runs;
    loop.postAfter(30ms, [&] { runs.emplace_back('b', msSince(start)); });
    // A negative delay counts as due at once, so 'a' overtakes 'b' although it was scheduled
    // later.
    loop.postAfter(-5ms, [&] { runs.emplace_back('a', msSince(start)); });
    ASSERT_TRUE(runUntil([&] { return runs.size() == 2; }, 2s));
    EXPECT_EQ(runs[0].first, 'a');
    EXPECT_EQ(runs[1].first, 'b');
    EXPECT_GE(runs[1].second, 30);
}

TEST_F(QtMainLoopTest, RepeatKeepsItsCadenceWithoutBursts)
{
    const auto start = Clock::now();
    std::vector<std::int64_t> times;
    loop.repeat(20ms, [&] { times.push_back(msSince(start)); });
    // The loop is busy for 110 ms from about 30 ms: the turns missed meanwhile are not made up.
    loop.postAfter(30ms, [] { std::this_thread::sleep_for(110ms); });
    runFor(250ms);
    ASSERT_GE(times.size(), 4u);
    EXPECT_GE(times[0], 20);
    for (std::size_t i = 1; i < times.size(); ++i) {
        // Whole milliseconds are cut off, not rounded: turns at 21.0 and 40.9 ms are noted as 21
        // and 40, hence 19 and not 20.
        EXPECT_GE(times[i] - times[i - 1], 19) << "turn " << i;
    }
    // Undisturbed, 250 ms hold 12 turns, from 20 to 240. The pause swallows those at 40, 60, 80,
    // 100 and 120, which leaves about 7; making them up would exceed 8.
    EXPECT_LE(times.size(), 8u);
}

TEST_F(QtMainLoopTest, HugeDurationsSaturateInsteadOfWrapping)
{
    int runs = 0;
    loop.postAfter(milliseconds::max(), [&] { ++runs; });
    // One more than an int holds: narrowed to 32 bits it would turn negative and be due
    // immediately.
    loop.postAfter(milliseconds(std::int64_t(std::numeric_limits<int>::max()) + 1), [&] { ++runs; });
    loop.postAfter(milliseconds(std::int64_t(1) << 32), [&] { ++runs; }); // int(...) would be 0
    loop.repeat(milliseconds::max(), [&] { ++runs; });
    runFor(50ms);
    EXPECT_EQ(runs, 0);
}

TEST(QtMainLoopSlices, LongDelaysAreWaitedInSlicesUpToTheDeadline)
{
    int argc = 1;
    char name[] = "QtMainLoopSlices";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    // With slices of 10 ms a 45 ms delay needs several waits, and the task must not run when an
    // early slice ends.
    QtMainLoop loop(10ms);
    const auto start = Clock::now();
    std::int64_t ranAt = -1;
    std::vector<std::int64_t> repeats;
    loop.postAfter(45ms, [&] { ranAt = msSince(start); });
    loop.repeat(25ms, [&] { repeats.push_back(msSince(start)); });
    ASSERT_TRUE(runUntil([&] { return ranAt >= 0 && repeats.size() >= 3; }, 2s));
    EXPECT_GE(ranAt, 45);
    EXPECT_GE(repeats[0], 25);
    EXPECT_GE(repeats[1] - repeats[0], 24);
}

TEST_F(QtMainLoopTest, WatchFdCallsWhileReadable)
{
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    std::string received;
    auto watch = loop.watchFd(fds[0], [&] {
        char byte;
        // Takes one byte per call, so receiving "ab" proves that the watch fires again while data
        // is left.
        if (::read(fds[0], &byte, 1) == 1) {
            received += byte;
        }
    });
    ASSERT_EQ(::write(fds[1], "ab", 2), 2);
    ASSERT_TRUE(runUntil([&] { return received.size() == 2; }, 2s));
    EXPECT_EQ(received, "ab");
    watch.cancel();
    ASSERT_EQ(::write(fds[1], "c", 1), 1);
    runFor(30ms);
    EXPECT_EQ(received, "ab");
    ::close(fds[0]);
    ::close(fds[1]);
}

} // namespace
} // namespace tavro
