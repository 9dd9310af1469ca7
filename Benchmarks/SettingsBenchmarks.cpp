// The settings window on Qt's offscreen platform, as the application runs it: a model on
// the Qt main loop with its engine started.
//
// With many devices on serial ports that do not exist (each retrying as the application
// would): opening the window, one status change while it is shown, saving the
// configuration while it is shown and while the monitor window is shown. Each runs for
// 100 and for 1,000 devices, so that a cost that grows with the number of devices shows
// as the difference. The window through a working day, on an X server with a tray, is in
// DesktopSoakBenchmarks.
#include "EngineBenchRig.hpp"

#include "../Tests/TavroAppTests/AppTestRig.hpp"

#include "TavroApp/Monitor/MonitorView.hpp"
#include "TavroApp/Settings/SettingsView.hpp"
#include "TavroAppModel/AppLog.hpp"
#include "TavroAppModel/Navigation.hpp"

#include <QApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

namespace tavro {
namespace {

using namespace std::chrono_literals;

// The program's main loop, made in main() with the widgets application around it: Qt's
// GUI must not be torn down among the program's static objects.
QtMainLoop* mainLoop = nullptr;
test::FakeDesktop desktop;

// A started model on the program's main loop, with the configuration, the application log
// and the user folders in a folder of their own and no outputs.
struct RunningApp {
    test::TempFolder folder{"tavro-settings-bench"};
    HotKeyCenter hotKeys;
    test::FakeLoginItem loginItem;
    std::shared_ptr<AppModel> model;
    Navigation navigation;

    explicit RunningApp(const std::vector<DeviceProfile>& devices)
    {
        ::setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
        ::setenv("XDG_STATE_HOME", (folder / "state").c_str(), 1);
        const auto configFile = folder / "config.json";
        ConfigStore(configFile).save(AppConfig{.devices = devices});
        Platform platform{
            .loop = *mainLoop,
            .keyboard = desktop.keyboard,
            .pasteboard = desktop.pasteboard,
            .scripts = desktop.scripts,
            .scanPorts = [] { return PortEnumerator::Ports{}; },
            .watchPorts = [] { return std::unique_ptr<PortMonitor>(); },
        };
        model = AppModel::create(platform, {.hotKeys = hotKeys, .loginItem = loginItem},
                                 {.configURL = configFile, .sinks = Engine::Sinks{}});
        model->start();
    }

    ~RunningApp() { model->engine().shutdown(); }

    std::unique_ptr<SettingsView> openWindow()
    {
        auto view = std::make_unique<SettingsView>(*model, navigation, OpenMonitor());
        view->resize(980, 660);
        view->show();
        // Laid out and painted.
        QApplication::processEvents();
        return view;
    }
};

// Enabled devices on serial ports that do not exist.
std::vector<DeviceProfile> absentDevices(std::int64_t count)
{
    std::vector<DeviceProfile> devices;
    for (std::int64_t index = 0; index < count; ++index) {
        const std::string number = std::to_string(index + 1);
        devices.push_back(DeviceProfile{.name = "Scale " + number,
                                        .source = SourceKind::Serial{.path = "/dev/ttyUSB-absent-" + number}});
    }
    return devices;
}

double elapsedSeconds(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

// The middle device is selected, so that its editor is open.
void selectMiddleDevice(RunningApp& app)
{
    const auto& devices = app.model->config().devices;
    app.navigation.setSelection(Pane::device(devices[devices.size() / 2].id));
}

void openSettingsWindow(benchmark::State& state)
{
    RunningApp app(absentDevices(state.range(0)));
    selectMiddleDevice(app);
    bench::idleFor(100ms); // every device has tried its port once
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        auto view = app.openWindow();
        state.SetIterationTime(elapsedSeconds(timer));
        view.reset();
        QApplication::processEvents();
    }
}

void statusChangeWindowShown(benchmark::State& state)
{
    RunningApp app(absentDevices(state.range(0)));
    selectMiddleDevice(app);
    const auto view = app.openWindow();
    bench::idleFor(100ms);
    const auto& devices = app.model->config().devices;
    // The selected device (sidebar and editor) and another one (sidebar only), in turn.
    const std::shared_ptr<DeviceStatus> statuses[] = {app.model->engine().status(devices[devices.size() / 2].id),
                                                      app.model->engine().status(devices.front().id)};
    std::int64_t change = 0;
    for (auto _ : state) {
        const auto& status = statuses[change % 2];
        QElapsedTimer timer;
        timer.start();
        if ((change / 2) % 2 == 0) {
            status->setState(SourceState::Connected{});
        } else {
            status->setState(SourceState::Failed{"Port gone"});
        }
        QApplication::processEvents();
        state.SetIterationTime(elapsedSeconds(timer));
        ++change;
    }
}

// Renames the first device, again and again: each is one change of the configuration,
// saved and handed to the engine, with the windows shown following it.
void measureSaves(benchmark::State& state, RunningApp& app)
{
    DeviceProfile renamed = app.model->config().devices.front();
    const std::string name = renamed.name.str();
    std::int64_t save = 0;
    for (auto _ : state) {
        renamed.name = Text(name + (save++ % 2 == 0 ? " (bench)" : ""));
        QElapsedTimer timer;
        timer.start();
        app.model->upsert(renamed);
        QApplication::processEvents();
        state.SetIterationTime(elapsedSeconds(timer));
    }
    if (app.model->saveError()) {
        state.SkipWithError(app.model->saveError()->c_str());
        return;
    }
    // Of that, writing the file alone: encoding, writing and syncing it.
    constexpr int fileSaves = 5;
    QElapsedTimer timer;
    timer.start();
    for (int save = 0; save < fileSaves; ++save) {
        app.model->store().save(app.model->config());
    }
    state.counters["file_ms"] = elapsedSeconds(timer) * 1000.0 / fileSaves;
}

void saveConfigurationWindowShown(benchmark::State& state)
{
    RunningApp app(absentDevices(state.range(0)));
    selectMiddleDevice(app);
    const auto view = app.openWindow();
    bench::idleFor(100ms);
    measureSaves(state, app);
}

void saveConfigurationMonitorShown(benchmark::State& state)
{
    RunningApp app(absentDevices(state.range(0)));
    MonitorView monitor(*app.model, app.navigation);
    monitor.resize(820, 520);
    monitor.show();
    bench::idleFor(100ms);
    measureSaves(state, app);
}

BENCHMARK(openSettingsWindow)->Arg(100)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(statusChangeWindowShown)->Arg(100)->Arg(1000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(saveConfigurationWindowShown)->Arg(100)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(saveConfigurationMonitorShown)->Arg(100)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tavro

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Not what is measured; and its file, fixed at the first line, would bring the first
    // run's removed folder back.
    tavro::AppLog::setEnabled(false);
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
