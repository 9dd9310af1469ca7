// The application through a working day as a user has it: the real delegate with its tray
// icon, menu and settings window and the program's desktop services, on a private Xvfb
// server with an X11 tray (trayer). Three devices: a balance on a pseudo-terminal that
// sends about 20 lines a second, good lines mixed with error lines and garbage; a TCP
// balance polled every 2 s; a port that does not exist and keeps being retried. The
// settings window shows the TCP balance's editor. The outputs refuse every third reading,
// as typing does while a window of the program has the keyboard, so that the tray's
// symbol keeps flipping between the balance and the warning triangle.
//
// The resident size is taken as it is, untrimmed, once the first minutes have passed and
// then every minute of traffic; start, middle and end are reported. Two paces: the user's,
// for an hour, and ten times the traffic, an hour's worth in six minutes. Only the traffic
// is faster: the retries of the missing port, the tooltip and the menu's updates keep
// their own clocks. QX_TAVRO_BENCH_SHORT (set for the test suite) runs seconds instead.
#include "EngineBenchRig.hpp"

#include "../Tests/TavroEngineTests/InstrumentServer.hpp"

#include "Support/TempFolder.hpp"
#include "Support/XvfbServer.hpp"
#include "TavroApp/AppDelegate.hpp"
#include "TavroApp/DesktopPlatform.hpp"
#include "TavroAppModel/AppLog.hpp"
#include "TavroEngine/HotKeyCenter.hpp"
#include "TavroProgramTests/TrayHost.hpp"
#include "TavroTypingTests/TextFieldWindow.hpp"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <thread>

namespace tavro {
namespace {

using namespace std::chrono_literals;

// Made in main(), as the program makes them, around every run.
DesktopPlatform* desktop = nullptr;
test::TempFolder* folder = nullptr;

// Refuses every third reading, so that the readings' error state keeps changing.
class FlakySink final : public OutputSink {
public:
    std::string name() const override { return "Typing"; }

    void emit(const Reading&, const DeviceProfile&, std::int64_t, Done done) override
    {
        const bool refuse = ++readings % 3 == 0;
        flips += refuse != refused ? 1 : 0;
        refused = refuse;
        done(refuse ? std::optional<std::string>("Window or menu of this program active, not typed") : std::nullopt);
    }

    std::int64_t readings = 0;
    std::int64_t flips = 0;
    bool refused = false;
};

struct Devices {
    PseudoTerminalPair line = PseudoTerminalPair::open();
    test::InstrumentServer server{{{"SI", "S S     100.25 g"}}};
    std::vector<DeviceProfile> profiles;

    explicit Devices(std::int64_t pace)
    {
        const auto balance = [](std::string name, SourceKind source) {
            DeviceProfile profile{.name = std::move(name), .source = std::move(source)};
            profile.parse.pattern = R"(^S (?<status>[SD]) +(?<value>-?\d+\.\d+) (?<unit>g)$)";
            profile.parse.errorPattern = "^E[SL]$";
            profile.output.typing.reset();
            profile.output.filter.onlyStable = false;
            return profile;
        };
        profiles.push_back(balance("Bench balance", SourceKind::Serial{.path = line.slavePath}));
        DeviceProfile tcp = balance("TCP balance", SourceKind::TCP{.host = "127.0.0.1", .port = server.port()});
        tcp.triggers.push_back(Trigger{.name = "Poll", .command = "SI\\r\\n", .intervalMs = 2000 / pace});
        profiles.push_back(tcp);
        profiles.push_back(DeviceProfile{.name = "Absent scale", .source = SourceKind::Serial{.path = "/dev/ttyUSB-absent"}});
    }
};

// The balance's lines, `pace` of them every 50 ms: mostly readings, some errors, some garbage.
class LineWriter {
public:
    LineWriter(int master, std::int64_t pace)
        : thread_([this, master, pace] {
              for (std::int64_t index = 0; !stop_; std::this_thread::sleep_for(50ms)) {
                  std::string lines;
                  for (std::int64_t repeat = 0; repeat < pace; ++repeat, ++index) {
                      if (index % 10 == 7) {
                          lines += "ES\r\n";
                      } else if (index % 10 == 9) {
                          lines += "\x01\x7f#garbage " + std::to_string(index) + "\r\n";
                      } else {
                          lines += "S " + std::string(index % 3 ? "S" : "D") + "     "
                              + std::to_string(100 + index % 997) + "." + std::to_string(10 + index % 90) + " g\r\n";
                      }
                  }
                  if (!bench::writeAll(master, lines)) {
                      failed_ = true;
                      return;
                  }
              }
          })
    {
    }

    ~LineWriter()
    {
        stop_ = true;
        thread_.join();
    }

    bool failed() const { return failed_; }

private:
    std::atomic<bool> stop_ = false;
    std::atomic<bool> failed_ = false;
    std::thread thread_;
};

void workingDay(benchmark::State& state)
{
    const std::int64_t pace = state.range(0);
    const std::int64_t minutes = state.range(1);
    // In real time: the first five minutes of traffic, then a sample every minute of it.
    const auto warmUp = bench::shortRun() ? 1000ms : std::chrono::milliseconds(5min) / pace;
    const auto every = bench::shortRun() ? 500ms : std::chrono::milliseconds(1min) / pace;
    const std::int64_t samples = bench::shortRun() ? 4 : minutes;

    Devices devices(pace);
    const auto configFile = *folder / ("config-" + std::to_string(pace) + ".json");
    ConfigStore(configFile).save(AppConfig{.devices = devices.profiles});
    const auto sink = std::make_shared<FlakySink>();
    AppDelegate delegate(desktop->platform(),
                         {.hotKeys = HotKeyCenter::shared(), .loginItem = desktop->loginItem()},
                         {.model = {.configURL = configFile, .sinks = Engine::Sinks{sink}},
                          .windowSettings = *folder / "windows.ini"});
    delegate.launched();
    delegate.showSettings(Pane::device(devices.profiles[1].id));
    if (!runEventsUntil([&] { return delegate.statusItem()->item() != nullptr; }, 10000)) {
        state.SkipWithError("the tray did not get the icon");
        delegate.terminate();
        return;
    }
    LineWriter writer(devices.line.master.get(), pace);

    std::vector<bench::MemorySample> taken;
    for (auto _ : state) {
        bench::idleFor(warmUp);
        taken.push_back(bench::MemorySample::now());
        for (std::int64_t sample = 1; sample <= samples && !writer.failed(); ++sample) {
            bench::idleFor(every);
            taken.push_back(bench::MemorySample::now());
            if (!bench::shortRun()) {
                std::fprintf(stderr, "pace %lld, minute %lld of traffic: resident %.2f MiB\n",
                             static_cast<long long>(pace), static_cast<long long>(sample),
                             taken.back().resident / (1024.0 * 1024.0));
            }
        }
    }
    const auto& engine = delegate.model().engine();
    const double ptyReadings = double(engine.status(devices.profiles[0].id)->counter());
    const double tcpReadings = double(engine.status(devices.profiles[1].id)->counter());
    delegate.terminate();
    if (writer.failed() || taken.size() < 3) {
        state.SkipWithError("the balance's line failed");
        return;
    }
    bench::reportMemory(state, taken.front(), taken[taken.size() / 2], taken.back());
    double lowest = taken.front().resident;
    double highest = lowest;
    for (const auto& sample : taken) {
        lowest = std::min(lowest, sample.resident);
        highest = std::max(highest, sample.resident);
    }
    state.counters["rss_spread_KiB"] = (highest - lowest) / 1024.0;
    state.counters["pty_readings"] = ptyReadings;
    state.counters["tcp_readings"] = tcpReadings;
    state.counters["tray_symbol_flips"] = double(sink->flips);
}

BENCHMARK(workingDay)
    ->ArgNames({"pace", "minutes"})
    ->Args({10, 60})
    ->Args({1, 60})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

} // namespace
} // namespace tavro

int main(int argc, char** argv)
{
    tavro::test::XvfbServer xvfb;
    if (!xvfb.running()) {
        std::fprintf(stderr, "%s\n", xvfb.error().c_str());
        return 1;
    }
    ::setenv("DISPLAY", xvfb.display().c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    // Without a session bus the icon goes into the X11 tray.
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    tavro::test::TempFolder folder("tavro-desktop-soak");
    ::setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    ::setenv("XDG_STATE_HOME", (folder / "state").c_str(), 1);
    std::filesystem::create_directories(folder / "run");
    ::chmod((folder / "run").c_str(), 0700);
    ::setenv("XDG_RUNTIME_DIR", (folder / "run").c_str(), 1);
    tavro::folder = &folder;
    // A line per reading in a file, opened and closed each time: not what is measured,
    // and hours of it would fill the temporary folder.
    tavro::AppLog::setEnabled(false);

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("qx Tavro"));
    QApplication::setQuitOnLastWindowClosed(false);
    tavro::test::TrayHost tray(xvfb.display());
    if (!tray.running()) {
        std::fprintf(stderr, "%s\n", tray.error().c_str());
        return 1;
    }
    tavro::DesktopPlatform desktop;
    tavro::desktop = &desktop;

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    tavro::desktop = nullptr;
    return 0;
}
