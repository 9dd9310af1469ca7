// The program as a user starts it and then leaves alone: on a private Xvfb server with no
// devices, so that its settings window shows the Getting Started pane, on a private
// session bus without a StatusNotifierItem host, with an X11 tray (trayer) or with no tray
// at all. Once it has settled (past the time it gives a tray to appear), the wake-ups of
// its threads and the CPU time they take are read from /proc over 30 s: work done on a
// timer keeps the CPU from sleeping as often as it runs. QX_TAVRO_BENCH_SHORT (set for the
// test suite) watches for a second.
#include "Support/TempFolder.hpp"
#include "Support/XvfbServer.hpp"
#include "TavroProgramTests/SessionBus.hpp"
#include "TavroProgramTests/TrayHost.hpp"
#include "TavroTypingTests/TextFieldWindow.hpp"

#include <QApplication>
#include <QProcess>

#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>

namespace tavro {
namespace {

using namespace std::chrono_literals;

test::XvfbServer* server = nullptr;

bool shortRun()
{
    return std::getenv("QX_TAVRO_BENCH_SHORT") != nullptr;
}

// What one thread, or all threads together, have done so far.
struct Activity {
    // Each time a thread goes to sleep of its own accord it is woken once.
    double wakeUps = 0;
    double cpuMs = 0;

    Activity operator-(const Activity& before) const { return {wakeUps - before.wakeUps, cpuMs - before.cpuMs}; }
    Activity operator+(const Activity& other) const { return {wakeUps + other.wakeUps, cpuMs + other.cpuMs}; }
};

Activity threadActivity(const std::filesystem::path& task)
{
    Activity activity;
    std::ifstream status(task / "status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("voluntary_ctxt_switches:")) {
            activity.wakeUps = std::stod(line.substr(line.find(':') + 1));
        }
    }
    // Nanoseconds on the CPU, then nanoseconds waiting for it, then time slices.
    std::ifstream schedstat(task / "schedstat");
    double onCpuNs = 0;
    schedstat >> onCpuNs;
    activity.cpuMs = onCpuNs / 1e6;
    return activity;
}

// Each thread's, by its id.
using ProcessActivity = std::map<std::string, Activity>;

ProcessActivity processActivity(qint64 pid)
{
    ProcessActivity activity;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        activity[task.path().filename().string()] = threadActivity(task.path());
    }
    return activity;
}

// Of the threads running at the end; one that started meanwhile counts from nothing.
Activity since(const ProcessActivity& before, const ProcessActivity& after)
{
    Activity total;
    for (const auto& [thread, now] : after) {
        const auto then = before.find(thread);
        total = total + (then == before.end() ? now : now - then->second);
    }
    return total;
}

void idle(benchmark::State& state)
{
    const bool withTray = state.range(0) != 0;
    test::SessionBus bus;
    if (!bus.running()) {
        state.SkipWithError(bus.error().c_str());
        return;
    }
    std::optional<test::TrayHost> tray;
    if (withTray) {
        tray.emplace(server->display());
        if (!tray->running()) {
            state.SkipWithError(tray->error().c_str());
            return;
        }
    }
    test::TempFolder folder("tavro-idle-bench");
    std::filesystem::create_directories(folder / "run");
    ::chmod((folder / "run").c_str(), 0700);
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", QString::fromStdString(server->display()));
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.insert("XDG_CONFIG_HOME", QString::fromStdString((folder / "config").string()));
    environment.insert("XDG_STATE_HOME", QString::fromStdString((folder / "state").string()));
    environment.insert("XDG_RUNTIME_DIR", QString::fromStdString((folder / "run").string()));
    // No file: no devices.
    environment.insert("QX_TAVRO_CONFIG", QString::fromStdString((folder / "config.json").string()));
    environment.insert("DBUS_SESSION_BUS_ADDRESS", bus.address());
    environment.remove("QX_TAVRO_SHOW_SETTINGS");
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QX_TAVRO_PROGRAM, {});
    if (!program.waitForStarted()) {
        state.SkipWithError("qx_tavro did not start");
        return;
    }
    const qint64 pid = program.processId();
    // Past the grace period for a tray, and a little more for the settings window.
    std::this_thread::sleep_for(shortRun() ? 1s : 7s);

    const auto watched = shortRun() ? 1s : 30s;
    ProcessActivity before;
    ProcessActivity after;
    for (auto _ : state) {
        before = processActivity(pid);
        std::this_thread::sleep_for(watched);
        after = processActivity(pid);
    }
    const bool ran = program.state() == QProcess::Running;
    program.terminate();
    program.waitForFinished(10000);
    if (!ran) {
        state.SkipWithError("qx_tavro ended while it was watched");
        return;
    }
    const std::string mainThread = std::to_string(pid);
    const Activity main = after[mainThread] - before[mainThread];
    const Activity all = since(before, after);
    state.counters["seconds"] = double(std::chrono::seconds(watched).count());
    state.counters["main_wakeups"] = main.wakeUps;
    state.counters["main_cpu_ms"] = main.cpuMs;
    state.counters["all_wakeups"] = all.wakeUps;
    state.counters["all_cpu_ms"] = all.cpuMs;
    state.counters["threads"] = double(after.size());
}

BENCHMARK(idle)->ArgName("tray")->Arg(0)->Arg(1)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

} // namespace
} // namespace tavro

int main(int argc, char** argv)
{
    tavro::test::XvfbServer xvfb;
    if (!xvfb.running()) {
        std::fprintf(stderr, "%s\n", xvfb.error().c_str());
        return 1;
    }
    tavro::server = &xvfb;
    // For the tray host's and the session bus's processes; this program shows nothing.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    tavro::server = nullptr;
    return 0;
}
