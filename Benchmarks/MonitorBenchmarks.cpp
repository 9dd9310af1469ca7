// The monitor window shown while a device fills its monitor: a pseudo-terminal device
// sends 100 frames a second, each becoming a received entry and a reading entry, into a
// monitor already holding its 500 entries. The same traffic runs once with the window
// hidden and once with it shown on Qt's offscreen platform, so the difference is what the
// window costs. QX_TAVRO_BENCH_SHORT (set for the test suite) shortens both periods.
#include "EngineBenchRig.hpp"

#include "../Tests/TavroAppTests/AppTestRig.hpp"

#include "TavroApp/Monitor/MonitorView.hpp"
#include "TavroAppModel/Navigation.hpp"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>

namespace tavro {
namespace {

using namespace std::chrono_literals;
using bench::Clock;

constexpr auto framePeriod = 10ms;
constexpr auto probePeriod = 5ms;

// The program's main loop, made in main() with the widgets application around it: Qt's
// GUI must not be torn down among the program's static objects.
QtMainLoop* mainLoop = nullptr;
test::FakeDesktop desktop;

// What one period of traffic cost.
struct Period {
    double seconds = 0;
    double processCpuMs = 0;
    double mainThreadCpuMs = 0;
    double worstDelayMs = 0;
    std::int64_t entries = 0;
};

// A model with one device on a pseudo-terminal and a sink that counts its readings, with
// the configuration and the application log in a folder of their own.
struct MonitoredDevice {
    test::TempFolder folder{"tavro-monitor-bench"};
    PseudoTerminalPair line = PseudoTerminalPair::open();
    HotKeyCenter hotKeys;
    test::FakeLoginItem loginItem;
    std::shared_ptr<bench::CountingSink> sink = std::make_shared<bench::CountingSink>();
    std::shared_ptr<AppModel> model;
    std::shared_ptr<DeviceStatus> status;
    Navigation navigation;
    std::int64_t entries = 0;
    Connection counting;

    MonitoredDevice()
    {
        ::setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
        ::setenv("XDG_STATE_HOME", (folder / "state").c_str(), 1);
        DeviceProfile scale{.name = "Scale", .source = SourceKind::Serial{line.slavePath}};
        scale.parse.pattern = R"(^(?<value>-?\d+\.\d+) (?<unit>g)$)";
        scale.output.typing.reset();
        const auto configFile = folder / "config.json";
        ConfigStore(configFile).save(AppConfig{.devices = {scale}});
        Platform platform{
            .loop = *mainLoop,
            .keyboard = desktop.keyboard,
            .pasteboard = desktop.pasteboard,
            .scripts = desktop.scripts,
            .scanPorts = [] { return PortEnumerator::Ports{}; },
            .watchPorts = [] { return std::unique_ptr<PortMonitor>(); },
        };
        model = AppModel::create(platform, {.hotKeys = hotKeys, .loginItem = loginItem},
                                 {.configURL = configFile, .sinks = Engine::Sinks{sink}});
        model->start();
        status = model->engine().status(scale.id);
        // Appends notify once, and trims once more with the same newest entry.
        counting = status->changed.connect([this, last = std::optional<Uuid>()](DeviceStatusField field) mutable {
            if (field == DeviceStatusField::monitor && !status->monitor().empty() && status->monitor().back().id != last) {
                last = status->monitor().back().id;
                ++entries;
            }
        });
    }

    ~MonitoredDevice() { model->engine().shutdown(); }

    bool connected() { return bench::runUntil([this] { return status->isConnected(); }, *sink, 10s); }

    // Fills the monitor to its limit at full speed.
    bool fill()
    {
        std::string frames;
        const int count = int(DeviceStatus::monitorLimit);
        for (int i = 0; i < count; ++i) {
            frames += std::to_string(100 + i) + ".25 g\r\n";
        }
        return bench::writeAll(line.master.get(), frames) &&
               bench::runUntil([&] { return sink->count >= count; }, *sink) &&
               status->monitor().size() == DeviceStatus::monitorLimit;
    }

    // Sends one frame every framePeriod for the duration while the main loop runs,
    // measuring the loop's lateness with a timer of probePeriod.
    Period traffic(std::chrono::milliseconds duration)
    {
        std::atomic<bool> stop = false;
        std::atomic<bool> failed = false;
        std::thread writer([&] {
            auto next = Clock::now();
            for (int frame = 0; !stop; ++frame) {
                if (!bench::writeAll(line.master.get(), std::to_string(frame % 5000) + ".5 g\r\n")) {
                    failed = true;
                    return;
                }
                next += framePeriod;
                std::this_thread::sleep_until(next);
            }
        });

        Period period;
        QTimer probe;
        probe.setTimerType(Qt::PreciseTimer);
        auto lastTick = Clock::now();
        QObject::connect(&probe, &QTimer::timeout, [&] {
            const auto now = Clock::now();
            const double lateMs = std::chrono::duration<double, std::milli>(now - lastTick - probePeriod).count();
            period.worstDelayMs = std::max(period.worstDelayMs, lateMs);
            lastTick = now;
        });
        const std::int64_t entriesBefore = entries;
        const auto began = Clock::now();
        const auto processBefore = bench::cpuTime();
        const auto threadBefore = bench::cpuTime(CLOCK_THREAD_CPUTIME_ID);
        probe.start(probePeriod);
        lastTick = Clock::now();
        bench::idleFor(duration);
        probe.stop();
        period.mainThreadCpuMs = std::chrono::duration<double, std::milli>(bench::cpuTime(CLOCK_THREAD_CPUTIME_ID) - threadBefore).count();
        period.processCpuMs = std::chrono::duration<double, std::milli>(bench::cpuTime() - processBefore).count();
        period.seconds = std::chrono::duration<double>(Clock::now() - began).count();
        period.entries = entries - entriesBefore;
        stop = true;
        writer.join();
        if (failed) {
            period.seconds = 0;
        }
        return period;
    }
};

void windowUnderTraffic(benchmark::State& state)
{
    MonitoredDevice device;
    if (!device.connected() || !device.fill()) {
        state.SkipWithError("the device did not connect or its monitor did not fill");
        return;
    }
    const auto duration = bench::shortRun() ? 1000ms : 60'000ms;
    Period hidden;
    Period shown;
    for (auto _ : state) {
        hidden = device.traffic(duration);
        MonitorView view(*device.model, device.navigation);
        view.resize(820, 520);
        view.show();
        bench::idleFor(200ms); // the first layout and paint
        shown = device.traffic(duration);
    }
    if (hidden.seconds == 0 || shown.seconds == 0) {
        state.SkipWithError("the line refused a frame");
        return;
    }
    const auto percent = [](double cpuMs, const Period& period) { return cpuMs / (10.0 * period.seconds); };
    state.counters["entries_per_s"] = double(shown.entries) / shown.seconds;
    state.counters["seconds_each"] = shown.seconds;
    state.counters["worst_delay_hidden_ms"] = hidden.worstDelayMs;
    state.counters["worst_delay_shown_ms"] = shown.worstDelayMs;
    state.counters["cpu_hidden_pct"] = percent(hidden.processCpuMs, hidden);
    state.counters["cpu_shown_pct"] = percent(shown.processCpuMs, shown);
    state.counters["main_cpu_hidden_pct"] = percent(hidden.mainThreadCpuMs, hidden);
    state.counters["main_cpu_shown_pct"] = percent(shown.mainThreadCpuMs, shown);
    // What the window adds on the main thread, where it runs, in percent of one core.
    state.counters["window_cpu_pct"] =
        percent(shown.mainThreadCpuMs, shown) - percent(hidden.mainThreadCpuMs, hidden);
}

BENCHMARK(windowUnderTraffic)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tavro

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    tavro::QtMainLoop loop;
    tavro::mainLoop = &loop;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    tavro::mainLoop = nullptr;
    return 0;
}
