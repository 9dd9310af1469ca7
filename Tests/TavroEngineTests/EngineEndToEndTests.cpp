// The engine with real parts: simulated instruments on pseudo-terminals read through
// SerialPort, an instrument on a loopback TCP port, the built-in templates and the real
// CSV logger. The main loop is a ManualLoop: the sources' reports come in real time, while
// retries, idle gaps and time stamps follow its virtual clock, so schedules and CSV rows
// are exact.

#include "TavroEngine/Engine.hpp"

#include "FakeDesktop.hpp"
#include "FakePortWatch.hpp"
#include "InstrumentServer.hpp"
#include "RecordingSink.hpp"
#include "Support/TempFolder.hpp"
#include "TavroCore/Loc.hpp"
#include "TavroCore/TemplateLibrary.hpp"
#include "TavroOutput/CSVLogger.hpp"
#include "TavroPlatform/ManualLoop.hpp"
#include "TavroSimKit/PTYSimulator.hpp"
#include "TavroSimKit/SimModels.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace tavro {
namespace {

using namespace std::chrono_literals;
using Strings = std::vector<std::string>;

// 2024-05-01T09:30:12.345Z, when the virtual clock stands at 0.
const auto epoch = std::chrono::system_clock::from_time_t(1714555812) + 345ms;
// The longest wait for something a real port or socket has to deliver. The virtual clock stays
// where it is meanwhile, so a slow machine does not shift the expected times.
constexpr auto patience = 10s;

// Throws for an unknown id, so a renamed template fails its test with the name in the message.
DeviceTemplate builtInTemplate(std::string_view id)
{
    for (auto& found : TemplateLibrary::builtIn()) {
        if (found.id.str() == id) {
            return found;
        }
    }
    throw std::runtime_error("no template " + std::string(id));
}

// The result points into the profile's own list, so the profile must outlive it and its triggers
// must not change meanwhile.
const Trigger& triggerNamed(const DeviceProfile& profile, std::string_view name)
{
    const auto found = std::find_if(profile.triggers.begin(), profile.triggers.end(),
                                    [&](const Trigger& trigger) { return trigger.name.str() == name; });
    if (found == profile.triggers.end()) {
        throw std::runtime_error("no trigger " + std::string(name));
    }
    return *found;
}

// Names the state without its reason, whose wording may come from the system. A Disconnected with
// a reason becomes "lost" and one without becomes "disconnected", which separates a broken link
// from an orderly end.
std::string caseOf(const SourceState& state)
{
    if (std::holds_alternative<SourceState::Connecting>(state.value)) {
        return "connecting";
    }
    if (std::holds_alternative<SourceState::Connected>(state.value)) {
        return "connected";
    }
    if (std::holds_alternative<SourceState::Failed>(state.value)) {
        return "failed";
    }
    return std::get<SourceState::Disconnected>(state.value).reason ? "lost" : "disconnected";
}

// Joins an engine to simulators, a temporary documents folder and fake desktop parts. A test
// starts its simulators first, because the aliases need their paths, then calls start and waits on
// the status or on the delivered list. The hooks capture the fixture, so it must outlive the
// engine.
class EngineEndToEnd : public ::testing::Test {
protected:
    ManualLoop loop;
    test::FakeDesktop desktop;
    test::FakePortWatch watch; // no serial port on this machine but the aliased ones
    test::TempFolder documents{"tavro-engine-e2e"};
    Strings attempts;  // "<virtual ms> <path opened>"
    Strings delivered; // "<device> <value> <unit> <stable|unstable>", in delivery order
    // Kept here so that a simulator goes on running until the end of the test even if the test
    // holds no pointer to it.
    std::vector<std::shared_ptr<PTYSimulator>> simulators;
    std::shared_ptr<Engine> engine;

    // Runs after a failed assertion too, when there may be no engine yet. The engine goes first,
    // so it does not see the simulators vanish and start to retry. A simulator the test has
    // already stopped is stopped a second time here.
    void TearDown() override
    {
        if (engine) {
            engine->shutdown();
        }
        for (const auto& simulator : simulators) {
            simulator->stop();
        }
    }

    Platform platform()
    {
        return Platform{
            .loop = loop,
            .keyboard = desktop.keyboard,
            .pasteboard = desktop.pasteboard,
            .scripts = desktop.scripts,
            .folders = [this] { return UserFolders{.home = documents.path(), .documents = documents.path()}; },
            .clock = [this] { return epoch + std::chrono::milliseconds(loop.now()); },
            .makeSource =
                [this](const SourceKind& kind, const std::string& path, const SerialSettings& settings) {
                    // Noted before the source is made, so attempts that fail are counted as well.
                    // The path is the target behind the alias, not the configured one.
                    attempts.push_back(std::to_string(loop.now()) + " " + path);
                    return makeByteSource(kind, path, settings);
                },
            .scanPorts = watch.scan(),
            .watchPorts = watch.monitor(),
        };
    }

    // The model name must be a known one, since the lookup result is used without a check.
    std::shared_ptr<PTYSimulator> simulate(std::string_view model, double weight, SimOptions options = {})
    {
        auto simulator =
            PTYSimulator::create(*SimModels::named(model), std::make_shared<WeightState>(weight, 0, 0, 1e6), options);
        simulator->start();
        simulators.push_back(simulator);
        return simulator;
    }

    // A profile from a built-in template that logs to documents/<name>.csv, nothing else.
    DeviceProfile profileFrom(std::string_view templateID, const std::string& name, SourceKind source)
    {
        auto profile = builtInTemplate(templateID).makeProfile(Text(name), std::move(source));
        // Whatever the template says about typing is dropped, which leaves the sinks of the test
        // as the only way out.
        profile.output.typing.reset();
        // One file without a date in its name, and a fixed decimal point, keep both the file name
        // and the row text predictable.
        profile.output.csv =
            CSVOutput{.folder = documents.path().string(), .filePerDay = false, .decimalSeparator = DecimalOut::dot};
        return profile;
    }

    std::shared_ptr<OutputSink> csvLogger()
    {
        return std::make_shared<CSVLogger>(loop, [this] { return UserFolders{.documents = documents.path()}; });
    }

    // Aliases and the callback are set before the engine starts, so the first attempt already goes
    // to the simulator and no reading is missed in the delivered list.
    void start(std::vector<DeviceProfile> devices, std::map<std::string, std::string> aliases,
               Engine::Sinks sinks)
    {
        engine = Engine::create(platform(), AppConfig{.devices = std::move(devices)}, std::move(sinks));
        engine->portAliases = std::move(aliases);
        // A reading without a unit shows "-", so a barcode reads like "Scanner ABC-123 - stable".
        engine->onEmitted = [this](const Reading& reading, const DeviceProfile& profile, const Strings&) {
            delivered.push_back(profile.name.str() + " " + reading.text.str() + " " +
                                (reading.unit ? reading.unit->str() : "-") + " " +
                                (reading.stable ? "stable" : "unstable"));
        };
        engine->start();
    }

    // Returns false when time runs out, so the result has to be asserted; otherwise the test would
    // go on with the condition unmet.
    bool waitFor(const std::function<bool()>& done) { return loop.runUntil(done, patience); }

    bool waitUntilConnected(const DeviceProfile& profile)
    {
        const auto status = engine->status(profile.id);
        return waitFor([&] { return status->isConnected(); });
    }

    // The file is written by the sink as readings pass through, so read it only after the reading
    // has appeared in the delivered list.
    std::string csv(const std::string& device) const { return test::readText(documents / (device + ".csv")); }

    // The file begins with the three bytes of the UTF-8 byte order mark, and the column titles
    // come from the text table, so the expectation follows its language.
    static std::string csvHeader()
    {
        return "\xEF\xBB\xBF" + Loc::loc("Timestamp") + "," + Loc::loc("Device") + "," + Loc::loc("Value") + "," +
               Loc::loc("Unit") + "," + Loc::loc("Status") + "," + Loc::loc("Stable") + "," + Loc::loc("Raw") +
               "\r\n";
    }
};

TEST_F(EngineEndToEnd, ATriggerGivesTheExactCSVRowAfterTheCommandsAfterConnecting)
{
    const auto simulator = simulate("mtsics", 8.09);
    auto scale = profileFrom("mettler-mtsics", "Scale", SourceKind::Serial{"/dev/tavro-scale"});
    // Escape notation, which the session decodes when sending: the monitor shows the first as
    // "@<CR><LF>".
    scale.initCommands = {"@\\r\\n", "I4\\r\\n"};
    start({scale}, {{"/dev/tavro-scale", simulator->slavePath()}}, {csvLogger()});
    const auto status = engine->status(scale.id);
    const std::string identity = "I4 A \"0123456789\"\r\n";
    // Each of the two commands is answered with the same identity line of 19 bytes, 38 in all.
    // Waiting for both keeps them apart from the answer to the trigger below.
    ASSERT_TRUE(waitFor([&] { return status->received() == std::int64_t(2 * identity.size()); }));

    // Asserted and not just expected, because the lines below index the first three entries.
    ASSERT_GE(status->monitor().size(), 3u);
    const auto& monitor = status->monitor();
    EXPECT_EQ(monitor[0].kind, MonitorKind::info);
    EXPECT_EQ(monitor[0].text, Loc::loc("connected: {path}", {{"path", "/dev/tavro-scale"}}));
    EXPECT_EQ(monitor[1].kind, MonitorKind::tx);
    EXPECT_EQ(monitor[1].text, "@<CR><LF>");
    EXPECT_EQ(monitor[2].kind, MonitorKind::tx);
    EXPECT_EQ(monitor[2].text, "I4<CR><LF>");
    EXPECT_EQ(status->counter(), 0); // the identity answers are ignored
    // The port opened is the simulator's, while the monitor entry above names the alias the user
    // configured.
    EXPECT_EQ(attempts, Strings{"0 " + simulator->slavePath()});

    engine->trigger(scale.id, triggerNamed(scale, "Send weight now").id);
    ASSERT_TRUE(waitFor([&] { return delivered.size() == 1; }));
    EXPECT_EQ(delivered[0], "Scale 8.09 g stable");
    // The clock still stands at 0, so the stamp is the epoch itself. The last column repeats the
    // answer with its padding but without the line ending.
    EXPECT_EQ(csv("Scale"), csvHeader() + "2024-05-01T09:30:12.345Z,Scale,8.09,g,S,1,S S       8.09 g\r\n");
    EXPECT_EQ(status->lastError(), std::nullopt);
}

TEST_F(EngineEndToEnd, AStoppedSimulatorIsRetriedOnScheduleAndANewOneBehindTheAliasConnects)
{
    const auto first = simulate("mtsics", 1.0);
    const auto scale = profileFrom("mettler-mtsics", "Scale", SourceKind::Serial{"/dev/tavro-scale"});
    start({scale}, {{"/dev/tavro-scale", first->slavePath()}}, {csvLogger()});
    const auto status = engine->status(scale.id);
    Strings history;
    // Subscribed only after start, yet "0 connecting" is expected first: the state changes when
    // the loop runs, not inside start.
    const auto connection = status->changed.connect([&](DeviceStatusField field) {
        if (field == DeviceStatusField::state) {
            history.push_back(std::to_string(loop.now()) + " " + caseOf(status->state()));
        }
    });
    ASSERT_TRUE(waitUntilConnected(scale));

    first->stop();
    // Looks at the newest change only, so a wait ends when the state has just been reached and not
    // on an earlier equal one.
    const auto lastIs = [&](const std::string& entry) { return !history.empty() && history.back() == entry; };
    ASSERT_TRUE(waitFor([&] { return lastIs("0 lost"); }));
    EXPECT_TRUE(status->lastError().has_value());
    // Where the old pseudo-terminal was, another test's may appear: point elsewhere.
    const std::string gone = (documents / "gone").string();
    // The alias is looked up anew for each attempt, so the change takes hold at the next retry
    // without restarting the engine.
    engine->portAliases["/dev/tavro-scale"] = gone;
    // One millisecond short of the first retry. The next millisecond makes the attempt, which is
    // recorded at exactly 1000.
    loop.advance(999ms);
    EXPECT_EQ(attempts.size(), 1u);
    loop.advance(1ms);
    ASSERT_TRUE(waitFor([&] { return lastIs("1000 failed"); }));
    // The second delay is 2 s and counts from the failure at 1000, so the attempt falls at 3000.
    loop.advance(2s);
    ASSERT_TRUE(waitFor([&] { return lastIs("3000 failed"); }));

    // The port list changes: no waiting for the 4 s that are due next.
    const auto second = simulate("mtsics", 2.0);
    engine->portAliases["/dev/tavro-scale"] = second->slavePath();
    // Makes the waiting device try at once, still at 3000, where the schedule alone would have
    // waited until 7000.
    watch.announce();
    ASSERT_TRUE(waitUntilConnected(scale));
    // Runs past 7000, when the abandoned retry would have been due. If it were still alive, a
    // fifth attempt would appear in the list.
    loop.advance(10s);
    EXPECT_EQ(attempts,
              (Strings{"0 " + first->slavePath(), "1000 " + gone, "3000 " + gone, "3000 " + second->slavePath()}));
    EXPECT_EQ(history, (Strings{"0 connecting", "0 connected", "0 lost", "1000 connecting", "1000 failed",
                                "3000 connecting", "3000 failed", "3000 connecting", "3000 connected"}));
    EXPECT_EQ(status->resolvedPath(), "/dev/tavro-scale");
    // The loss had set an error, as checked above; the successful connection clears it.
    EXPECT_EQ(status->lastError(), std::nullopt);

    engine->trigger(scale.id, triggerNamed(scale, "Send weight now").id);
    ASSERT_TRUE(waitFor([&] { return delivered.size() == 1; }));
    EXPECT_EQ(delivered[0], "Scale 2.00 g stable");
}

TEST_F(EngineEndToEnd, TheContinuousScaleIsReadThroughItsDecoder)
{
    // This model sends on its own every 50 ms, so the test needs no trigger and only waits for
    // readings.
    const auto simulator =
        simulate("toledo", 12.5, SimOptions{.mode = SimMode::continuous, .intervalMs = 50, .unit = "kg"});
    const auto terminal =
        profileFrom("mettler-toledo-continuous", "Terminal", SourceKind::Serial{"/dev/tavro-terminal"});
    start({terminal}, {{"/dev/tavro-terminal", simulator->slavePath()}}, {csvLogger()});
    // At least two and not exactly two, since more may arrive before the condition is checked
    // again.
    ASSERT_TRUE(waitFor([&] { return delivered.size() >= 2; }));
    EXPECT_EQ(delivered[0], "Terminal 12.50 kg stable");
    EXPECT_EQ(delivered[1], delivered[0]);
}

TEST_F(EngineEndToEnd, ABarcodeEndsWhenTheScannerFallsSilent)
{
    const auto simulator = simulate("scanner", 0);
    const auto scanner = profileFrom("generic-barcode", "Scanner", SourceKind::Serial{"/dev/tavro-scanner"});
    start({scanner}, {{"/dev/tavro-scanner", simulator->slavePath()}}, {csvLogger()});
    ASSERT_TRUE(waitUntilConnected(scanner));
    const auto status = engine->status(scanner.id);

    simulator->printNow();
    // The simulator sends one of these and the test does not assume which; the expectations below
    // are built from the one that arrived.
    const Strings codes{"4006381333931", "9783161484100", "ABC-123"};
    std::string code;
    // The code may come in several chunks, so the rx entries are joined afresh at each check. None
    // of the codes is the beginning of another, so a partial one cannot be mistaken for a whole.
    ASSERT_TRUE(waitFor([&] {
        code.clear();
        for (const auto& entry : status->monitor()) {
            if (entry.kind == MonitorKind::rx) {
                code.append(entry.bytes.begin(), entry.bytes.end());
            }
        }
        return std::find(codes.begin(), codes.end(), code) != codes.end();
    }));
    // Nothing marks the end of a code but 50 ms of silence. At 49 ms it is still held back, and
    // one millisecond later it is delivered.
    loop.advance(49ms);
    EXPECT_TRUE(delivered.empty());
    loop.advance(1ms);
    EXPECT_EQ(delivered, Strings{"Scanner " + code + " - stable"});
    ASSERT_TRUE(status->lastEmitted().has_value());
    EXPECT_TRUE(status->lastEmitted()->isText);
    // The stamp is 50 ms past the epoch, .345 becoming .395, because the reading exists only once
    // the gap has run out. Unit and status stay empty, and value and raw text are the same.
    EXPECT_EQ(csv("Scanner"), csvHeader() + "2024-05-01T09:30:12.395Z,Scanner," + code + ",,,1," + code + "\r\n");
}

TEST_F(EngineEndToEnd, TwoDevicesInterleavedLeaveInArrivalOrder)
{
    const auto simulatorA = simulate("mtsics", 1.0);
    const auto simulatorB = simulate("mtsics", 2.0);
    const auto a = profileFrom("mettler-mtsics", "A", SourceKind::Serial{"/dev/tavro-a"});
    const auto b = profileFrom("mettler-mtsics", "B", SourceKind::Serial{"/dev/tavro-b"});
    auto slow = std::make_shared<test::RecordingSink>("Slow");
    // Withholds the sink's answer, so the first reading stays in delivery while the others queue
    // up behind it.
    slow->hold = true;
    start({a, b}, {{"/dev/tavro-a", simulatorA->slavePath()}, {"/dev/tavro-b", simulatorB->slavePath()}},
          {slow, csvLogger()});
    ASSERT_TRUE(waitUntilConnected(a));
    ASSERT_TRUE(waitUntilConnected(b));

    // The first reading stays with the slow sink while the others arrive A, B, A, B.
    for (std::int64_t round = 1; round <= 2; ++round) {
        for (const auto* device : {&a, &b}) {
            engine->trigger(device->id, triggerNamed(*device, "Send weight now").id);
            const auto status = engine->status(device->id);
            // The counter rises when a reading is accepted, even though the slow sink is still
            // busy. Waiting for it before the next trigger fixes the arrival order as A, B, A, B.
            ASSERT_TRUE(waitFor([&] { return status->counter() == round; }));
        }
    }
    // Readings are handed on one at a time across all devices: three more have arrived, and the
    // sink has seen only the first.
    EXPECT_EQ(slow->calls.size(), 1u);
    // Released before answering, because answering lets the next reading in; if the sink still
    // held, that one would get stuck as well.
    slow->hold = false;
    slow->answer();
    ASSERT_TRUE(waitFor([&] { return delivered.size() == 4; }));

    // The queue is shared, so the order is that of arrival and not two readings of A followed by
    // two of B.
    EXPECT_EQ(delivered, (Strings{"A 1.00 g stable", "B 2.00 g stable", "A 1.00 g stable", "B 2.00 g stable"}));
    EXPECT_EQ(slow->calls, (std::vector<test::RecordingSink::Call>{
                               {"A", "1.00", 1}, {"B", "2.00", 2}, {"A", "1.00", 2}, {"B", "2.00", 2}}));
    for (const auto* device : {"A", "B"}) {
        const auto rows = csv(device);
        EXPECT_EQ(std::count(rows.begin(), rows.end(), '\n'), 3) << device; // the header and two rows
    }
}

TEST_F(EngineEndToEnd, AnInstrumentOnALoopbackTCPPortAnswersItsTrigger)
{
    // Answers the command "SI" with a fixed line, so the weight and the padding in the raw column
    // are known in advance.
    test::InstrumentServer instrument(std::map<std::string, std::string>{{"SI", "S S     12.34 g"}});
    // The port number is asked from the running server and not fixed, so the profile can only be
    // made after it.
    const auto bench = profileFrom("mettler-mtsics", "Bench", SourceKind::TCP{"127.0.0.1", instrument.port()});
    start({bench}, {}, {csvLogger()});
    ASSERT_TRUE(waitUntilConnected(bench));
    const auto status = engine->status(bench.id);
    // A TCP device has no alias or path to resolve; host and port take that place in the status.
    EXPECT_EQ(status->resolvedPath(), "127.0.0.1:" + std::to_string(instrument.port()));

    engine->trigger(bench.id, triggerNamed(bench, "Send weight now").id);
    ASSERT_TRUE(waitFor([&] { return delivered.size() == 1; }));
    EXPECT_EQ(delivered[0], "Bench 12.34 g stable");
    // The same columns as for the serial scale, so the way the bytes arrived leaves no trace in
    // the file.
    EXPECT_EQ(csv("Bench"), csvHeader() + "2024-05-01T09:30:12.345Z,Bench,12.34,g,S,1,S S     12.34 g\r\n");
}

} // namespace
} // namespace tavro
