// The tray menu with many devices, on Qt's offscreen platform: building it, showing one
// device's status change and a change of the configuration in it, opening it, and opening
// its "Devices" submenu, which holds the devices when they do not fit on the screen beside
// the other items. The devices are on ports that are not there, so each has a status that
// changes only when told.
#include "../Tests/TavroAppTests/AppTestRig.hpp"

#include "TavroApp/Tray/StatusItemController.hpp"

#include <QApplication>
#include <QMenu>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tavro {
namespace {

// A started model with this many devices and the tray's controller on it.
struct TrayWithDevices {
    test::AppTestRig rig;
    TrayHostWatcher trays{rig.loop};
    std::shared_ptr<AppModel> model;
    std::unique_ptr<StatusItemController> controller;
    std::shared_ptr<DeviceStatus> status;
    std::int64_t readings = 0;

    explicit TrayWithDevices(std::int64_t count)
    {
        std::vector<DeviceProfile> devices;
        for (std::int64_t index = 0; index < count; ++index) {
            DeviceProfile device{.name = "Balance " + std::to_string(index),
                                 .source = SourceKind::Serial{.path = "/dev/null-bench-" + std::to_string(index)},
                                 .parse = {.pattern = "(?<value>[0-9.]+) (?<unit>g)"}};
            device.output.typing.reset();
            devices.push_back(std::move(device));
        }
        rig.store(std::move(devices));
        model = rig.makeModel();
        model->start();
        makeController();
        // A device in the middle of the list.
        status = model->engine().status(model->config().devices[static_cast<std::size_t>(count / 2)].id);
    }

    ~TrayWithDevices() { model->engine().shutdown(); }

    void makeController()
    {
        controller.reset();
        controller = std::make_unique<StatusItemController>(
            *model, rig.desktop.keyboard, trays, [](std::optional<Pane>) {}, [](std::optional<Uuid>) {});
        // What making the menu posted, as the program's event loop would.
        QCoreApplication::processEvents();
    }

    // A new reading on one device, as the engine records it.
    void newReading()
    {
        Reading reading{.text = std::to_string(++readings) + ".5", .unit = Text("g")};
        status->setLastReading(std::move(reading));
    }

    QMenu& devicesMenu() { return *controller->menu().actions().first()->menu(); }
};

// Shows the menu as a click on the icon does, with everything it needs drawn, and closes it.
void openAndClose(QMenu& menu)
{
    menu.popup(QPoint(400, 300));
    QCoreApplication::processEvents();
    menu.grab(); // the first paint
    menu.hide();
    QCoreApplication::processEvents();
}

void buildMenu(benchmark::State& state)
{
    TrayWithDevices tray(state.range(0));
    for (auto _ : state) {
        tray.makeController();
    }
}

// One reading's change, shown: the row of its device, and nothing of the other devices.
void showStatusChange(benchmark::State& state)
{
    TrayWithDevices tray(state.range(0));
    for (auto _ : state) {
        tray.newReading();
        // The menu shows what changed at once when it is about to open.
        Q_EMIT tray.controller->menu().aboutToShow();
        Q_EMIT tray.controller->menu().aboutToHide();
    }
}

// What a change of the configuration costs with the menu there: the save, and every
// device's row compared with the device and changed where it differs (here one name).
void showConfigChange(benchmark::State& state)
{
    TrayWithDevices tray(state.range(0));
    DeviceProfile renamed = tray.model->config().devices.front();
    const std::string name = renamed.name.str();
    std::int64_t change = 0;
    for (auto _ : state) {
        // Saved, and handed to the engine, which tells of its status table once per device.
        renamed.name = Text(name + (change++ % 2 == 0 ? " (bench)" : ""));
        tray.model->upsert(renamed);
        Q_EMIT tray.controller->menu().aboutToShow();
        Q_EMIT tray.controller->menu().aboutToHide();
    }
}

// After a reading, as a user opens the menu.
void openMenu(benchmark::State& state)
{
    TrayWithDevices tray(state.range(0));
    for (auto _ : state) {
        tray.newReading();
        openAndClose(tray.controller->menu());
    }
}

void openDevicesSubmenu(benchmark::State& state)
{
    TrayWithDevices tray(state.range(0));
    for (auto _ : state) {
        tray.newReading();
        openAndClose(tray.devicesMenu());
    }
}

// A thousand devices, and ten thousand but in the test suite's short run.
void registerBenchmarks()
{
    const std::pair<const char*, void (*)(benchmark::State&)> benchmarks[] = {
        {"buildMenu", buildMenu},
        {"showStatusChange", showStatusChange},
        {"showConfigChange", showConfigChange},
        {"openMenu", openMenu},
        {"openDevicesSubmenu", openDevicesSubmenu},
    };
    for (const auto& [name, run] : benchmarks) {
        auto* benchmark = benchmark::RegisterBenchmark(name, run)->Unit(benchmark::kMillisecond)->Arg(1000);
        if (std::getenv("QX_TAVRO_BENCH_SHORT") == nullptr) {
            benchmark->Arg(10000);
        }
    }
}

} // namespace
} // namespace tavro

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    tavro::registerBenchmarks();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
