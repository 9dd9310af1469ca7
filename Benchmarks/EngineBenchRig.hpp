#pragma once

// The engine as the application runs it, on the Qt main loop, with devices played on
// pseudo-terminals through real serial ports and a sink that counts what reaches it.

#include "../Tests/TavroEngineTests/FakeDesktop.hpp"

#include "TavroEngine/Engine.hpp"
#include "TavroPlatformQt/QtMainLoop.hpp"
#include "TavroSimKit/PseudoTerminalPair.hpp"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tavro::bench {

using Clock = std::chrono::steady_clock;

// The test suite's short run sets QX_TAVRO_BENCH_SHORT: fewer frames, briefer waits.
inline bool shortRun()
{
    return std::getenv("QX_TAVRO_BENCH_SHORT") != nullptr;
}

// One application and main loop for the whole program, torn down in reverse order.
struct Application {
    std::unique_ptr<QCoreApplication> app;
    std::unique_ptr<QtMainLoop> loop;
    test::FakeDesktop desktop;

    Application()
    {
        static int argc = 1;
        static char name[] = "EngineBenchmarks";
        static char* argv[] = {name, nullptr};
        app = std::make_unique<QCoreApplication>(argc, argv);
        loop = std::make_unique<QtMainLoop>();
    }
    ~Application()
    {
        loop.reset();
        app.reset();
    }
};

inline Application& application()
{
    static Application instance;
    return instance;
}

// Counts the readings that reach it and notes when the last one did; answers at once.
class CountingSink final : public OutputSink {
public:
    std::string name() const override { return "Count"; }
    void emit(const Reading&, const DeviceProfile&, std::int64_t, Done done) override
    {
        lastEmit = Clock::now();
        ++count;
        if (onEmit) {
            onEmit();
        }
        done(std::nullopt);
    }

    std::int64_t count = 0;
    Clock::time_point lastEmit;
    std::function<void()> onEmit;
};

// Runs the Qt loop until done() holds; checked on every delivery and every 5 ms.
inline bool runUntil(const std::function<bool()>& done, CountingSink& sink,
                     std::chrono::milliseconds timeout = std::chrono::seconds(60))
{
    if (done()) {
        return true;
    }
    const auto deadline = Clock::now() + timeout;
    QEventLoop wait;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &wait, [&] {
        if (done() || Clock::now() >= deadline) {
            wait.quit();
        }
    });
    check.start(5);
    sink.onEmit = [&] {
        if (done()) {
            wait.quit();
        }
    };
    wait.exec();
    sink.onEmit = {};
    return done();
}

// Runs the Qt loop for a while, doing nothing else.
inline void idleFor(std::chrono::milliseconds duration)
{
    QEventLoop wait;
    QTimer::singleShot(duration, &wait, &QEventLoop::quit);
    wait.exec();
}

// Writes all of bytes to a non-blocking master, waiting whenever the line is full.
inline bool writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const auto written = ::write(fd, bytes.data(), bytes.size());
        if (written > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(written));
            continue;
        }
        if (written < 0 && errno != EAGAIN && errno != EINTR) {
            return false;
        }
        pollfd ready{fd, POLLOUT, 0};
        ::poll(&ready, 1, 1000);
    }
    return true;
}

// A started engine on the application's main loop, with no ports to scan, delivering
// every reading to sink.
inline std::shared_ptr<Engine> startEngine(std::vector<DeviceProfile> profiles, std::shared_ptr<CountingSink> sink)
{
    Application& app = application();
    Platform platform{
        .loop = *app.loop,
        .keyboard = app.desktop.keyboard,
        .pasteboard = app.desktop.pasteboard,
        .scripts = app.desktop.scripts,
        .scanPorts = [] { return PortEnumerator::Ports{}; },
        .watchPorts = [] { return std::unique_ptr<PortMonitor>(); },
    };
    auto engine = Engine::create(platform, AppConfig{.devices = std::move(profiles)}, Engine::Sinks{std::move(sink)});
    engine->start();
    return engine;
}

// Runs the loop until every device of the engine is connected, for 10 s at most.
inline bool allConnected(const Engine& engine, CountingSink& sink)
{
    return runUntil(
        [&engine] {
            for (const auto& [id, status] : engine.statuses()) {
                if (!status->isConnected()) {
                    return false;
                }
            }
            return true;
        },
        sink, std::chrono::seconds(10));
}

// An engine running `devices` devices, each a pseudo-terminal whose master the benchmark
// writes as the instrument. Frames are "<number> g" with CR LF; every reading passes.
struct Devices {
    std::vector<PseudoTerminalPair> lines;
    std::vector<DeviceProfile> profiles;
    std::shared_ptr<CountingSink> sink = std::make_shared<CountingSink>();
    std::shared_ptr<Engine> engine;

    explicit Devices(int devices)
    {
        for (int index = 0; index < devices; ++index) {
            lines.push_back(PseudoTerminalPair::open());
            DeviceProfile profile{.name = "Scale " + std::to_string(index + 1),
                                  .source = SourceKind::Serial{lines.back().slavePath}};
            profile.parse.pattern = R"(^(?<value>-?\d+\.\d+) (?<unit>g)$)";
            profile.output.typing.reset();
            profiles.push_back(profile);
        }
        engine = startEngine(profiles, sink);
    }

    ~Devices()
    {
        engine->shutdown();
        engine.reset();
    }

    bool connected() { return allConnected(*engine, *sink); }

    int master(std::size_t device) const { return lines[device].master.get(); }
};

// What the entries of every device's monitor hold, apart from allocator arenas and queues.
inline double monitorBytes(const Engine& engine)
{
    double held = 0;
    for (const auto& [id, status] : engine.statuses()) {
        for (const auto& entry : status->monitor()) {
            held += double(sizeof entry) + double(entry.bytes.capacity())
                + (entry.text.capacity() > 15 ? double(entry.text.capacity() + 1) : 0.0);
        }
    }
    return held;
}

// CPU time, user and system: of all threads by default, of the calling one with
// CLOCK_THREAD_CPUTIME_ID.
inline std::chrono::microseconds cpuTime(clockid_t clock = CLOCK_PROCESS_CPUTIME_ID)
{
    timespec now{};
    ::clock_gettime(clock, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::duration_cast<std::chrono::microseconds>(
                                                   std::chrono::nanoseconds(now.tv_nsec));
}

// A resident size from /proc/self/status in bytes: "VmRSS" for all of it, "RssAnon" for
// the process's own memory without mapped files (libraries, ICU data).
inline double residentBytes(std::string_view field = "VmRSS")
{
    double kilobytes = 0;
    if (FILE* status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, status)) {
            const std::string_view text(line);
            if (text.substr(0, field.size()) == field && text.size() > field.size() && text[field.size()] == ':') {
                kilobytes = std::strtod(line + field.size() + 1, nullptr);
                break;
            }
        }
        std::fclose(status);
    }
    return kilobytes * 1024.0;
}

// The process's memory at one moment of a soak.
struct MemorySample {
    double resident = 0;
    double anonymous = 0;
    // What the allocator has handed out and not had back.
    double heap = 0;

    static MemorySample now()
    {
        return {residentBytes(), residentBytes("RssAnon"), double(mallinfo2().uordblks)};
    }
};

// The soak's memory at its start, in its middle and at its end, as counters.
inline void reportMemory(benchmark::State& state, const MemorySample& start, const MemorySample& middle,
                         const MemorySample& end)
{
    constexpr double mebibyte = 1024.0 * 1024.0;
    constexpr double kibibyte = 1024.0;
    state.counters["rss_start_MiB"] = start.resident / mebibyte;
    state.counters["rss_middle_MiB"] = middle.resident / mebibyte;
    state.counters["rss_end_MiB"] = end.resident / mebibyte;
    state.counters["growth_start_to_end_KiB"] = (end.resident - start.resident) / kibibyte;
    state.counters["growth_middle_to_end_KiB"] = (end.resident - middle.resident) / kibibyte;
    // The process's own memory, without mapped files.
    state.counters["anon_start_MiB"] = start.anonymous / mebibyte;
    state.counters["anon_middle_MiB"] = middle.anonymous / mebibyte;
    state.counters["anon_end_MiB"] = end.anonymous / mebibyte;
    state.counters["heap_start_KiB"] = start.heap / kibibyte;
    state.counters["heap_middle_KiB"] = middle.heap / kibibyte;
    state.counters["heap_end_KiB"] = end.heap / kibibyte;
}

} // namespace tavro::bench
