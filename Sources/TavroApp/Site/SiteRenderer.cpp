/*
 * Turns a fixed scene into picture files. run() checks the arguments, prepares Qt and calls
 * render(), reporting a failure as exit status 1. render() starts the simulators, stores a
 * configuration that names their ports, builds a model on it, sends commands so that there are
 * readings to show, and then passes one view after another to snapshot(). The program moves on
 * only while runEventLoopFor() runs, so the order of the calls and the waits between them decide
 * what the pictures contain.
 */
#include "TavroApp/Site/SiteRenderer.hpp"

#include "TavroApp/DesktopPlatform.hpp"
#include "TavroApp/Monitor/MonitorView.hpp"
#include "TavroApp/QtTranslations.hpp"
#include "TavroApp/Settings/AddDeviceSheet.hpp"
#include "TavroApp/Settings/SettingsView.hpp"
#include "TavroApp/Site/ImageScaling.hpp"
#include "TavroApp/Site/RenderLoop.hpp"
#include "TavroApp/Site/SiteScene.hpp"
#include "TavroApp/Site/Snapshot.hpp"
#include "TavroApp/TerminationSignals.hpp"
#include "TavroAppModel/AppLog.hpp"
#include "TavroAppModel/AppModel.hpp"
#include "TavroCore/TemplateLibrary.hpp"
#include "TavroEngine/HotKeyCenter.hpp"
#include "TavroPlatform/Environment.hpp"
#include "TavroPlatform/PreferredLanguages.hpp"
#include "TavroPlatform/UserLocale.hpp"

#include <QApplication>
#include <QLocale>
#include <QStyle>
#include <QStyleFactory>

#include <algorithm>
#include <system_error>

namespace tavro::SiteRenderer {

namespace {

using namespace std::chrono_literals;

constexpr int largestImageSide = 1600;

// Whatever the scene made, taken down in this order on every way out of render().
struct SceneCleanUp {
    std::shared_ptr<AppModel> model;
    std::vector<std::shared_ptr<PTYSimulator>> simulators;
    std::filesystem::path temporaryFolder;

    SceneCleanUp() = default;
    SceneCleanUp(const SceneCleanUp&) = delete;
    SceneCleanUp& operator=(const SceneCleanUp&) = delete;

    ~SceneCleanUp()
    {
        // Still null when render() failed before the model was made, for example because a
        // simulator did not start.
        if (model) {
            model->engine().shutdown();
        }
        for (const auto& simulator : simulators) {
            simulator->stop();
        }
        if (!temporaryFolder.empty()) {
            // The overload with an error code does not throw. This destructor also runs while an
            // exception unwinds render(), and a second one leaving it would end the process.
            std::error_code ignored;
            std::filesystem::remove_all(temporaryFolder, ignored);
        }
    }
};

// German texts, the German locale and a look that is the same on every machine, before
// the first text is looked up.
void prepareApplication()
{
    setPreferredLanguagesOverride({"de"});
    setUserLocaleOverride("de_DE");
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    AppLog::setEnabled(false);
    if (!QCoreApplication::instance()) {
        // The pictures are drawn offscreen, whatever platform the environment asks for:
        // the renderer needs no display.
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        // Static, because QApplication keeps references to argc and argv and needs them for as
        // long as it exists.
        static int argc = 1;
        static char name[] = "qx_tavro";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv); // for the rest of the process
        QtTranslations::install();
    }
    // Set on every call, also when the application was already there, so that a render looks the
    // same inside a program that had chosen another style or font.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(QApplication::style()->standardPalette());
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 10));
}

// The desktop services of the renderer's model, made once and kept, like the application.
DesktopPlatform& desktop()
{
    static auto* platform = new DesktopPlatform;
    return *platform;
}

// Sends one of the device's commands, found by its text as the profile stores it: "SI\\r\\n" here
// means backslash sequences, not control bytes. A command the device does not have is passed over
// without a wait. The 600 ms give the request and its answer time to pass, so that the next call
// meets a settled state.
void trigger(AppModel& model, const DeviceProfile& device, const char* command)
{
    const auto found = std::ranges::find(device.triggers, Text(command), &Trigger::command);
    if (found == device.triggers.end()) {
        return;
    }
    model.engine().trigger(device.id, found->id);
    runEventLoopFor(600ms);
}

void printSummary(const AppModel& model, std::ostream& out)
{
    const bool debug = environmentVariable("QX_TAVRO_RENDER_DEBUG").has_value();
    for (const auto& device : model.config().devices) {
        const auto status = model.engine().status(device.id);
        out << device.name.str() << ": " << (status ? status->stateText() : "-") << ", Wert "
            << (status && status->lastReading() ? status->lastReading()->text.str() : "-") << ", Fehler "
            << (status && status->lastError() ? *status->lastError() : "keiner") << '\n';
        if (debug && status) {
            for (const auto& entry : status->monitor()) {
                out << "  " << rawValue(entry.kind) << ' ' << entry.text << '\n';
            }
        }
    }
}

} // namespace

int run(const std::vector<std::string>& arguments, const Surroundings& surroundings)
{
    std::ostream& out = *surroundings.out;
    const auto flag = std::ranges::find(arguments, "--render-site");
    if (flag == arguments.end() || std::next(flag) == arguments.end()) {
        out << "Aufruf: qx_tavro --render-site ORDNER\n";
        return 2;
    }
    // Comes after the argument check, so that a wrong call makes no application, and before
    // render(), whose widgets need one.
    prepareApplication();
    // SIGTERM, SIGINT and SIGHUP end the render through its clean-up: no simulator and no
    // temporary folder outlive it.
    const TerminationSignals signals(desktop().loop(), interruptRender);
    try {
        // Made absolute first, so that the paths printed below are absolute too.
        const auto files = render(std::filesystem::absolute(*std::next(flag)), surroundings);
        for (const auto& file : files) {
            out << file.string() << '\n';
        }
        return files.empty() ? 1 : 0;
    } catch (const std::exception& error) {
        out << "Fehler: " << error.what() << '\n';
        return 1;
    }
}

std::vector<std::filesystem::path> render(const std::filesystem::path& folder, const Surroundings& surroundings)
{
    std::ostream& out = *surroundings.out;
    std::filesystem::create_directories(folder);

    // Declared ahead of the locals that follow, so it is destroyed after them. By then snapshot()
    // has dropped the views that were given a reference to the model.
    SceneCleanUp scene;
    const auto temporaryParent = surroundings.temporaryParent.empty() ? std::filesystem::temp_directory_path()
                                                                       : surroundings.temporaryParent;
    const auto temporary = temporaryParent / ("qx_tavro_site_" + Uuid::random().text());
    std::filesystem::create_directory(temporary);
    // Noted only once the folder could be created, so the clean-up has nothing to remove if that
    // threw.
    scene.temporaryFolder = temporary;

    const auto ports = SiteScene::ports();
    // Stored in the scene before the first start(): if the third one throws, the two already
    // running are stopped as well.
    scene.simulators = SiteScene::simulators();
    std::map<std::string, std::string> aliases;
    for (std::size_t index = 0; index < ports.size(); ++index) {
        // Pairs the path the pictures show with the one start() returns, so profiles can keep the
        // fixed name. This relies on ports() and simulators() having the same order and length.
        aliases[ports[index].path] = scene.simulators[index]->start();
    }

    const auto devices = SiteScene::devices(
        surroundings.templates ? surroundings.templates() : TemplateLibrary::builtIn(), ports);
    const auto configFile = temporary / "config.json";
    // Must be written before the model is created, which gets this file as its configuration.
    ConfigStore(configFile).save(AppConfig{.devices = devices});

    scene.model = AppModel::create(desktop().platform(),
                                   {.hotKeys = HotKeyCenter::shared(), .loginItem = desktop().loginItem()},
                                   {.configURL = configFile, .sinks = Engine::Sinks{}});
    AppModel& model = *scene.model;
    // The aliases and the port list are in place before apply(), because the profiles name paths
    // that exist only as aliases.
    model.engine().portAliases = aliases;
    model.engine().showPorts(ports);
    model.engine().apply(model.config());
    runEventLoopFor(1s);

    const DeviceProfile& balance = devices[0];
    // Index 0 is the same instrument in devices, ports and simulators, so a weight set here is
    // what the balance answers next.
    WeightState& weight = *scene.simulators[0]->state();
    trigger(model, balance, "SI\\r\\n");
    // Each load is asked for twice, first unstable and then settled. With the request above, which
    // still meets the starting weight of 8.0912, the balance gets five requests, and the last
    // leaves the stable 12.3456 that the test line also shows.
    for (const auto& [unstable, grams] : {std::pair{true, 10.2217}, {false, 10.2231}, {true, 12.3449},
                                          {false, 12.3456}}) {
        weight.setForcedUnstable(unstable);
        weight.set(grams);
        trigger(model, balance, "SI\\r\\n");
    }
    trigger(model, devices[1], "<ESC>P");
    trigger(model, devices[2], "1");
    printSummary(model, out);

    std::vector<std::filesystem::path> files;
    const char* tabs[] = {"verbindung", "erkennung", "ausgabe", "befehle"};
    for (int tab = 0; tab < 4; ++tab) {
        // A new Navigation for each tab, filled in before the view is made from it. It outlives
        // the view, which is gone when snapshot() returns.
        Navigation navigation;
        navigation.setSelection(Pane::device(balance.id));
        navigation.setInitialEditorTab(tab);
        navigation.setInitialTestLine(tab == 1 ? SiteScene::testLine : "");
        auto view = std::make_unique<SettingsView>(model, navigation, [](std::optional<Uuid>) {});
        files.push_back(snapshot(std::move(view), QSize(980, 660),
                                 folder / ("einstellungen_" + std::string(tabs[tab]) + ".png")));
    }

    Navigation monitorNavigation;
    monitorNavigation.setMonitorDevice(balance.id);
    files.push_back(snapshot(std::make_unique<MonitorView>(model, monitorNavigation), QSize(820, 520),
                             folder / "monitor.png"));

    // Held by the sheet's callback, which a detection may call after the capture.
    const auto detected = std::make_shared<bool>(false);
    // The fourth port has a running simulator but no configured device, which leaves it free for
    // the sheet to detect.
    const SerialPortInfo& spare = ports[3];
    AddDevicePreset preset{.path = spare.path,
                           .match = PortMatch{.vendorID = spare.vendorID, .productID = spare.productID},
                           .name = "Analysenwaage Labor 3",
                           .finished = [detected] { *detected = true; }};
    auto sheet = std::make_unique<AddDeviceSheet>(model, [](DeviceProfile) {}, std::move(preset));
    files.push_back(snapshot(std::move(sheet), QSize(620, 720), folder / "geraet_hinzufuegen.png",
                             [detected] { return *detected; }, 90s));
    // A detection that takes longer than 90 s only adds this note; the picture is kept and the
    // exit status stays 0.
    if (!*detected) {
        out << "Hinweis: Erkennung im Assistenten nicht fertig geworden\n";
    }

    // Snapshots have two pixels per point: the settings pictures shrink from 1960 x 1320 and the
    // monitor from 1640 x 1040, while the sheet at 1240 x 1440 stays as it is.
    for (const auto& file : files) {
        downscale(file, largestImageSide);
    }
    return files;
}

} // namespace tavro::SiteRenderer
