/*
 * Drives a whole engine through fake ports, fake sources and recording sinks, and checks what an
 * observer outside it can see. A test builds a configuration, starts or applies it, feeds in
 * frames, source states or port announcements, and then compares the recorded calls, statuses and
 * hook lines with an expected list. Nothing moves until the manual loop is run, so a check placed
 * before runUntilIdle() shows what happened inside the call itself, and one placed after it shows
 * the posted work. Source calls and sink calls go into two separate lists, and the source list is
 * emptied between steps so that each expectation covers one step.
 */
#include "TavroEngine/Engine.hpp"

#include "FakeByteSource.hpp"
#include "FakeDesktop.hpp"
#include "FakePortWatch.hpp"
#include "RecordingSink.hpp"
#include "Support/TempFolder.hpp"
#include "TavroCore/Loc.hpp"
#include "TavroPlatform/ManualLoop.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tavro {
namespace {

using namespace std::chrono_literals;
using test::RecordingSink;
using Call = RecordingSink::Call;
using Strings = std::vector<std::string>;

// An engine's surroundings: a virtual clock, fake ports, and fake sources that record
// into one call list labelled with the path they were opened on.
struct Rig {
    ManualLoop loop;
    test::FakeDesktop desktop;
    test::FakePortWatch watch;
    // Shared with each source the rig makes. Sources of replaced sessions still hold it, so a late
    // stop lands in the same list and in true order.
    std::shared_ptr<Strings> calls = std::make_shared<Strings>();
    std::map<std::string, std::shared_ptr<FakeByteSource>> sources; // the latest per path
    std::shared_ptr<Strings> journal = std::make_shared<Strings>();

    // The clock and source callbacks capture this, so the rig must stay where it is and outlive
    // the engines built on it.
    Platform platform()
    {
        return Platform{
            .loop = loop,
            .keyboard = desktop.keyboard,
            .pasteboard = desktop.pasteboard,
            .scripts = desktop.scripts,
            .clock = [this] { return std::chrono::system_clock::time_point(std::chrono::milliseconds(loop.now())); },
            .makeSource =
                [this](const SourceKind&, const std::string& path, const SerialSettings&) {
                    // Written when the source is made, before it is started. A new session
                    // therefore shows as "open" followed by "start", and a source made but not
                    // started would show "open" alone.
                    calls->push_back("open " + path);
                    auto source = std::make_shared<FakeByteSource>(calls, path);
                    // Reopening a path replaces the entry, so report() speaks for the newest
                    // session on that path and not for one already stopped.
                    sources[path] = source;
                    return source;
                },
            .scanPorts = watch.scan(),
            .watchPorts = watch.monitor(),
        };
    }

    // An absent sinks argument is passed on as it is and makes the engine build its default
    // outputs; an empty list is a different request and gives none.
    std::shared_ptr<Engine> make(AppConfig config, std::optional<Engine::Sinks> sinks)
    {
        return Engine::create(platform(), std::move(config), std::move(sinks));
    }

    // Plays the part of the source by calling its state callback, then lets the posted work
    // settle. The path must have been opened before, or at() throws.
    void report(const std::string& path, SourceState state)
    {
        sources.at(path)->onState(std::move(state));
        loop.runUntilIdle();
    }

    // Empties the shared list in place instead of replacing the pointer, so the sources go on
    // recording into it. Calling it without using the result just discards the calls of the setup
    // steps.
    Strings takeCalls() { return std::exchange(*calls, {}); }
};

SerialPortInfo port(const std::string& path)
{
    return SerialPortInfo{.path = path};
}

// Numbers with an optional unit after one blank; every reading passes the filter.
DeviceProfile device(const std::string& name, const std::string& path)
{
    DeviceProfile profile{.name = name, .source = SourceKind::Serial{path}};
    // "5 g" gives the value 5 and the unit g, and "1" gives a value alone. "5g" does not match
    // because the blank is part of the unit group.
    profile.parse.pattern = R"(^(?<value>\d+(?:\.\d+)?)(?: (?<unit>[a-z]+))?$)";
    profile.output.filter.onlyStable = false;
    return profile;
}

Trigger trigger(const std::string& name, const std::string& command)
{
    return Trigger{.name = name, .command = command};
}

// How often each field of the engine notified.
struct Notes {
    int config = 0;
    int statuses = 0;
    int ports = 0;
};

// The slot refers to notes, so the Notes must live as long as the connection; tests declare them
// first and keep the connection in a local while they count.
Connection count(Engine& engine, Notes& notes)
{
    return engine.changed.connect([&notes](EngineField field) {
        switch (field) {
        case EngineField::config: ++notes.config; break;
        case EngineField::statuses: ++notes.statuses; break;
        case EngineField::ports: ++notes.ports; break;
        }
    });
}

// Keeps the monitor's order, so a test can check the order in which errors were added as well as
// their texts.
Strings errorTexts(const DeviceStatus& status)
{
    Strings texts;
    for (const auto& entry : status.monitor()) {
        if (entry.kind == MonitorKind::error) {
            texts.push_back(entry.text);
        }
    }
    return texts;
}

// What the two hooks saw, in the order they were called.
struct Hooks {
    Strings calls;

    void attach(Engine& engine)
    {
        engine.onEmitted = record("emitted");
        engine.onEmittedLog = record("log");
    }

    // The returned hook owns its label but points back to this object, so a Hooks must not move or
    // end while the engine may still call it. A reading "5 g" refused by one sink gives "emitted A
    // 5 [Rec: late]"; without errors the line ends after the value.
    Engine::EmittedHook record(std::string hook)
    {
        return [this, hook](const Reading& reading, const DeviceProfile& profile, const Strings& errors) {
            std::string line = hook + " " + profile.name.str() + " " + reading.text.str();
            for (const auto& error : errors) {
                line += " [" + error + "]";
            }
            calls.push_back(line);
        };
    }
};

class EngineTest : public ::testing::Test {
protected:
    // Must stay the first member: the sink below is initialised from rig.journal, and members are
    // built in declaration order. It is also destroyed last.
    Rig rig;
    std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>("Rec", rig.journal);
    DeviceProfile a = device("A", "/dev/ttyA");
    DeviceProfile b = device("B", "/dev/ttyB");

    // A path that is neither in this list nor an existing file leaves its device at "Port not
    // available", so both ports are listed before an engine starts.
    void SetUp() override { rig.watch.ports = {port("/dev/ttyA"), port("/dev/ttyB")}; }

    // Leaving out sinks means the fixture's recording sink here, not the engine's defaults. An
    // empty list is not the same as an absent one and reaches the engine unchanged.
    std::shared_ptr<Engine> started(std::vector<DeviceProfile> devices, std::optional<Engine::Sinks> sinks = {})
    {
        auto engine = rig.make(AppConfig{.devices = std::move(devices)}, sinks ? sinks : Engine::Sinks{sink});
        engine->start();
        rig.loop.runUntilIdle();
        return engine;
    }
};

TEST_F(EngineTest, AnEqualConfigurationKeepsEverySessionAndStoresEveryStatusAgain)
{
    b.enabled = false;
    auto engine = started({a, b});
    EXPECT_EQ(rig.takeCalls(), (Strings{"open /dev/ttyA", "start /dev/ttyA"}));
    ASSERT_EQ(engine->statuses().size(), 2u);
    // Kept to compare identity later: observers may hold on to a status, so applying a
    // configuration must not swap it for a new object.
    const auto statusA = engine->status(a.id);
    const auto statusB = engine->status(b.id);
    EXPECT_EQ(statusB->state(), SourceState::Disconnected{});

    Notes notes;
    const auto connection = count(*engine, notes);
    engine->apply(engine->config());
    rig.loop.runUntilIdle();
    EXPECT_EQ(rig.takeCalls(), Strings{});
    EXPECT_EQ(notes.config, 0);
    EXPECT_EQ(notes.statuses, 2); // once per device, also when the same status is stored
    EXPECT_EQ(engine->status(a.id), statusA);
    EXPECT_EQ(engine->status(b.id), statusB);

    // A general setting alone restarts nothing but reaches the typer.
    AppConfig paused = engine->config();
    paused.general.typingPaused = true;
    engine->apply(paused);
    // Checked without running the loop, so both the notification and the typer's pause have to
    // happen inside apply().
    EXPECT_EQ(rig.takeCalls(), Strings{});
    EXPECT_EQ(notes.config, 1);
    EXPECT_TRUE(engine->typer().paused());
}

TEST_F(EngineTest, AChangedProfileRestartsOnItsOwnStatusWithCountersAndMonitor)
{
    auto engine = started({a, b});
    rig.report("/dev/ttyA", SourceState::Connected{});
    engine->injectTestFrame(a.id, "5 g");
    rig.loop.runUntilIdle();
    const auto status = engine->status(a.id);
    ASSERT_EQ(status->counter(), 1);
    const auto monitorSize = status->monitor().size();
    rig.takeCalls();

    // The copy keeps a's id, and the id is what ties the new profile to the existing status; the
    // name is free to change.
    DeviceProfile renamed = a;
    renamed.name = "A renamed";
    engine->apply(AppConfig{.devices = {renamed, b}});
    // The old source stops before the new one opens, so the same port is never held by two
    // sessions at once.
    EXPECT_EQ(rig.takeCalls(), (Strings{"stop /dev/ttyA", "open /dev/ttyA", "start /dev/ttyA"}));
    EXPECT_EQ(engine->status(a.id), status);
    EXPECT_EQ(status->name(), "A renamed");
    EXPECT_EQ(status->counter(), 1);
    EXPECT_EQ(status->monitor().size(), monitorSize);

    // The new session delivers under the new name.
    engine->injectTestFrame(a.id, "6 g");
    rig.loop.runUntilIdle();
    // The count goes on from 1 to 2. A fresh status would have delivered 1 here.
    EXPECT_EQ(sink->calls.back(), (Call{"A renamed", "6", 2}));
}

TEST_F(EngineTest, DisablingStopsTheSessionButKeepsTheStatusAndEnablingStartsAgain)
{
    auto engine = started({a});
    rig.report("/dev/ttyA", SourceState::Connected{});
    sink->reason = "jammed";
    engine->injectTestFrame(a.id, "5 g");
    rig.loop.runUntilIdle();
    const auto status = engine->status(a.id);
    // An error text is the sink's name, a colon and the reason the sink gave.
    ASSERT_EQ(status->lastError(), "Rec: jammed");
    const auto monitor = status->monitor();
    rig.takeCalls();

    DeviceProfile disabled = a;
    disabled.enabled = false;
    engine->apply(AppConfig{.devices = {disabled}});
    EXPECT_EQ(rig.takeCalls(), Strings{"stop /dev/ttyA"});
    EXPECT_EQ(engine->status(a.id), status);
    // The port was connected a moment ago. Stopping resets the state but leaves the last error and
    // the monitor for the user to read.
    EXPECT_EQ(status->state(), SourceState::Disconnected{});
    EXPECT_EQ(status->lastError(), "Rec: jammed");
    EXPECT_EQ(status->monitor(), monitor);

    // No session: commands, triggers and test lines leave no trace.
    engine->send(a.id, "X\\r", "Command");
    engine->injectTestFrame(a.id, "7 g");
    rig.loop.runUntilIdle();
    EXPECT_EQ(status->monitor(), monitor);
    EXPECT_EQ(rig.takeCalls(), Strings{});

    engine->apply(AppConfig{.devices = {a}});
    EXPECT_EQ(rig.takeCalls(), (Strings{"open /dev/ttyA", "start /dev/ttyA"}));
}

TEST_F(EngineTest, RemovedDevicesLoseSessionAndStatusWhileTheirQueuedReadingsStillGoOut)
{
    b.enabled = false;
    auto engine = started({a, b});
    Hooks hooks;
    hooks.attach(*engine);
    // A holding sink records the call but does not answer until answer() is called, which keeps
    // the first reading in progress while the configuration changes.
    sink->hold = true;
    sink->reason = "late";
    engine->injectTestFrame(a.id, "1");
    engine->injectTestFrame(a.id, "2");
    rig.loop.runUntilIdle(); // the first is with the sink, the second waits
    rig.takeCalls();

    Notes notes;
    const auto connection = count(*engine, notes);
    engine->apply(AppConfig{});
    EXPECT_EQ(rig.takeCalls(), Strings{"stop /dev/ttyA"});
    EXPECT_EQ(engine->status(a.id), nullptr);
    EXPECT_EQ(engine->status(b.id), nullptr);
    EXPECT_TRUE(engine->statuses().empty());
    // One notification for each removed device, including b, which was disabled and had a status
    // but no session.
    EXPECT_EQ(notes.statuses, 2);

    sink->answer(std::string("late"));
    rig.loop.runUntilIdle();
    sink->answer(std::string("late"));
    rig.loop.runUntilIdle();
    // Counted 2 when both were queued; the second was taken after its status had gone.
    EXPECT_EQ(sink->calls, (std::vector<Call>{{"A", "1", 2}, {"A", "2", 0}}));
    EXPECT_EQ(hooks.calls, (Strings{"emitted A 1 [Rec: late]", "log A 1 [Rec: late]", "emitted A 2 [Rec: late]",
                                    "log A 2 [Rec: late]"}));
}

TEST_F(EngineTest, ProfilesSharingAnIdShareOneStatusAndTheFirstAnswersLookUps)
{
    DeviceProfile twin = device("Twin", "/dev/ttyB");
    twin.id = a.id;
    // The command holds a backslash and an r as two characters. They become a carriage return only
    // on sending, which the fake source records as <CR>.
    const Trigger weigh = trigger("Weigh", "W\\r");
    Trigger shadow = trigger("Shadow", "S\\r");
    // Three triggers end up with one id but different commands, so the letter sent tells which was
    // found: W for the first profile's first, S for its second, O for the twin's.
    shadow.id = weigh.id;
    a.triggers = {weigh, shadow};
    twin.triggers = {trigger("Other", "O\\r")};
    twin.triggers[0].id = weigh.id;

    auto engine = started({a, twin});
    // Profiles are applied in list order. The second one with the same id replaces the session the
    // first has just started, so the twin's port is the one left open.
    EXPECT_EQ(rig.takeCalls(),
              (Strings{"open /dev/ttyA", "start /dev/ttyA", "stop /dev/ttyA", "open /dev/ttyB", "start /dev/ttyB"}));
    ASSERT_EQ(engine->statuses().size(), 1u);
    EXPECT_EQ(engine->status(a.id)->name(), "Twin");

    engine->apply(engine->config()); // again: no failure, still one status
    rig.loop.runUntilIdle();
    ASSERT_EQ(engine->statuses().size(), 1u);

    // The running session is the twin's; the trigger is the first profile's first one.
    rig.report("/dev/ttyB", SourceState::Connected{});
    rig.takeCalls();
    engine->trigger(a.id, weigh.id);
    EXPECT_EQ(rig.takeCalls(), Strings{"send W<CR> /dev/ttyB"});
}

TEST_F(EngineTest, WithoutSinksTheDefaultOutputsAreMadeAndAnEmptyListMeansNone)
{
    AppConfig config{.devices = {a}};
    config.general.typingPaused = true;
    const auto defaults = rig.make(config, std::nullopt);
    ASSERT_EQ(defaults->sinks().size(), 3u);
    // Compared by address: the typer must be the very object in the sink list, or pausing it would
    // not affect the typing output.
    EXPECT_EQ(defaults->sinks()[0].get(), &defaults->typer());
    EXPECT_EQ(defaults->sinks()[0]->name(), Loc::loc("Typing"));
    EXPECT_EQ(defaults->sinks()[1]->name(), "CSV");
    EXPECT_EQ(defaults->sinks()[2]->name(), Loc::loc("Spreadsheet"));
    EXPECT_TRUE(defaults->typer().paused());
    EXPECT_TRUE(defaults->statuses().empty()); // nothing until start or apply
    EXPECT_EQ(rig.takeCalls(), Strings{});

    const auto none = started({a}, Engine::Sinks{});
    EXPECT_TRUE(none->sinks().empty());
    EXPECT_FALSE(none->typer().paused());
    Hooks hooks;
    hooks.attach(*none);
    // Sets an old error so that the check below can show it being cleared. A reading that no sink
    // refuses clears it, even when there are no sinks at all.
    none->status(a.id)->setLastError("Device reports: jam");
    none->injectTestFrame(a.id, "5 g");
    rig.loop.runUntilIdle();
    EXPECT_EQ(hooks.calls, (Strings{"emitted A 5", "log A 5"}));
    EXPECT_EQ(none->status(a.id)->lastError(), std::nullopt);
    EXPECT_FALSE(none->draining());
}

TEST_F(EngineTest, EveryFailingSinkIsReportedByNameInSinkOrder)
{
    auto good = std::make_shared<RecordingSink>("Good", rig.journal);
    auto second = std::make_shared<RecordingSink>("Second", rig.journal);
    auto third = std::make_shared<RecordingSink>("Third", rig.journal);
    second->reason = "r1";
    third->reason = "r2";
    auto engine = started({a}, Engine::Sinks{good, second, third});
    Hooks hooks;
    hooks.attach(*engine);
    engine->injectTestFrame(a.id, "5 g");
    rig.loop.runUntilIdle();

    // A failure does not end the round: Third still gets the reading after Second has refused it.
    EXPECT_EQ(*rig.journal, (Strings{"Good 5", "Second 5", "Third 5"}));
    const auto status = engine->status(a.id);
    EXPECT_EQ(errorTexts(*status), (Strings{"Second: r1", "Third: r2"}));
    // With several failures the first in sink order becomes the last error, while the monitor gets
    // them all.
    EXPECT_EQ(status->lastError(), "Second: r1");
    EXPECT_EQ(hooks.calls, (Strings{"emitted A 5 [Second: r1] [Third: r2]", "log A 5 [Second: r1] [Third: r2]"}));

    // A paused monitor loses the entries, not the last error.
    status->setMonitorPaused(true);
    const auto before = status->monitor();
    third->reason = std::nullopt;
    second->reason = "r3";
    engine->injectTestFrame(a.id, "6 g");
    rig.loop.runUntilIdle();
    EXPECT_EQ(status->monitor(), before);
    EXPECT_EQ(status->lastError(), "Second: r3");
}

TEST_F(EngineTest, ReadingsWaitForASuspendedSinkAndSeeTheCountWhenTheirTurnComes)
{
    auto typer = std::make_shared<RecordingSink>("Slow", rig.journal);
    auto logger = std::make_shared<RecordingSink>("Fast", rig.journal);
    typer->hold = true;
    auto engine = started({a, b}, Engine::Sinks{typer, logger});
    Hooks hooks;
    hooks.attach(*engine);

    // Both counted before the drain first runs.
    engine->injectTestFrame(a.id, "1");
    engine->injectTestFrame(a.id, "2");
    // True as soon as a reading is queued, before the drain has had its first turn.
    EXPECT_TRUE(engine->draining());
    EXPECT_TRUE(rig.journal->empty()); // the drain runs from the loop, never inline
    rig.loop.runUntilIdle();
    engine->injectTestFrame(b.id, "3");
    rig.loop.runUntilIdle();
    EXPECT_EQ(*rig.journal, Strings{"Slow 1"});

    typer->answer();
    rig.loop.runUntilIdle();
    // One answer moves things on by one full step: Fast gets reading 1, that reading is finished,
    // and reading 2 goes to Slow. Fast never overtakes Slow on the same reading.
    EXPECT_EQ(*rig.journal, (Strings{"Slow 1", "Fast 1", "Slow 2"}));
    typer->answer();
    rig.loop.runUntilIdle();
    typer->answer();
    rig.loop.runUntilIdle();
    EXPECT_EQ(*rig.journal, (Strings{"Slow 1", "Fast 1", "Slow 2", "Fast 2", "Slow 3", "Fast 3"}));
    // The third value is the device's count when the reading reaches the front, not when it was
    // queued. Readings 1 and 2 both see 2, and B counts for itself and sees 1.
    EXPECT_EQ(typer->calls, (std::vector<Call>{{"A", "1", 2}, {"A", "2", 2}, {"B", "3", 1}}));
    EXPECT_EQ(logger->calls, typer->calls);
    EXPECT_EQ(hooks.calls, (Strings{"emitted A 1", "log A 1", "emitted A 2", "log A 2", "emitted B 3", "log B 3"}));
    EXPECT_FALSE(engine->draining());
}

TEST_F(EngineTest, UnfinishedReadingsAreTakenInProgressFirstAndLateAnswersChangeNothing)
{
    auto first = std::make_shared<RecordingSink>("First", rig.journal);
    auto slow = std::make_shared<RecordingSink>("Slow", rig.journal);
    auto last = std::make_shared<RecordingSink>("Last", rig.journal);
    first->reason = "r1";
    slow->hold = true;
    auto engine = started({a, b}, Engine::Sinks{first, slow, last});
    Hooks hooks;
    hooks.attach(*engine);
    // Turns each unfinished reading into the line format of Hooks without the hook name, for
    // example "A 1 [First: r1]".
    const auto describe = [](const std::vector<OutputQueue::Unfinished>& unfinished) {
        Strings lines;
        for (const auto& [reading, profile, errors] : unfinished) {
            std::string line = profile->name.str() + " " + reading.text.str();
            for (const auto& error : errors) {
                line += " [" + error + "]";
            }
            lines.push_back(line);
        }
        return lines;
    };

    engine->injectTestFrame(a.id, "1");
    engine->injectTestFrame(a.id, "2");
    rig.loop.runUntilIdle(); // 1 is with Slow, 2 waits
    engine->injectTestFrame(b.id, "3");
    // Reading 1 carries the error already collected from First, so whoever takes it over does not
    // lose it. The two waiting readings have met no sink and carry none.
    EXPECT_EQ(describe(engine->takeUnfinished()), (Strings{"A 1 [First: r1]", "A 2", "B 3"}));
    EXPECT_FALSE(engine->draining());

    // A drain posted before a take never runs beside the one posted after it.
    engine->injectTestFrame(a.id, "4");
    EXPECT_EQ(describe(engine->takeUnfinished()), Strings{"A 4"});
    engine->injectTestFrame(a.id, "5");
    rig.loop.runUntilIdle();
    // First sees 5 once although two drains were posted, one for 4 and one for 5. Reading 4 was
    // taken before its drain ran and reaches no sink.
    EXPECT_EQ(*rig.journal, (Strings{"First 1", "Slow 1", "First 5", "Slow 5"}));

    // Slow's late answer for 1 must not move 5 on, nor count as 5's reason.
    slow->answer(std::string("late"));
    rig.loop.runUntilIdle();
    EXPECT_EQ(*rig.journal, (Strings{"First 1", "Slow 1", "First 5", "Slow 5"}));
    // Readings taken unfinished do not reach the hooks; the caller of takeUnfinished() now has
    // them.
    EXPECT_TRUE(hooks.calls.empty());

    // The held answers are released oldest first: the one above belonged to reading 1, this one to
    // 5, and only now may Last get 5.
    slow->answer();
    rig.loop.runUntilIdle();
    EXPECT_EQ(*rig.journal, (Strings{"First 1", "Slow 1", "First 5", "Slow 5", "Last 5"}));
    EXPECT_EQ(hooks.calls, (Strings{"emitted A 5 [First: r1]", "log A 5 [First: r1]"}));
    EXPECT_FALSE(engine->draining());
}

// Answers at once and notes how deep in the stack each call came.
class StackProbe final : public OutputSink {
public:
    std::string name() const override { return "Probe"; }
    void emit(const Reading&, const DeviceProfile&, std::int64_t, Done done) override
    {
        // The compiler builtin gives the address of this function's own frame. Comparing it
        // between calls shows whether later calls sit deeper in the stack.
        const auto depth = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
        deepest = std::min(deepest, depth);
        shallowest = std::max(shallowest, depth);
        ++calls;
        // Answering before emit() returns is the hard case: a drain that continued from inside the
        // callback would nest one level for each sink call.
        done(std::nullopt);
    }
    // The two bounds start at opposite extremes so that the first call sets both. Their difference
    // is the spread of stack positions over the calls.
    std::uintptr_t deepest = UINTPTR_MAX;
    std::uintptr_t shallowest = 0;
    int calls = 0;
};

TEST_F(EngineTest, SinksThatAnswerAtOnceDrainALongQueueInOneTurnWithoutStackGrowth)
{
    auto probe = std::make_shared<StackProbe>();
    // The probe is listed twice, so each reading reaches it twice in a row and 2,000 readings make
    // 4,000 calls.
    auto engine = started({a}, Engine::Sinks{sink, probe, probe});
    constexpr int readings = 2'000;
    for (int i = 0; i < readings; ++i) {
        engine->injectTestFrame(a.id, std::to_string(i));
    }
    rig.loop.runUntilIdle();
    ASSERT_EQ(probe->calls, 2 * readings);
    EXPECT_EQ(sink->calls.back().value, std::to_string(readings - 1));
    // Recursion would stack a few frames per sink call: hundreds of kilobytes here.
    EXPECT_LT(probe->shallowest - probe->deepest, 4096u);
    EXPECT_FALSE(engine->draining());
}

TEST_F(EngineTest, ARunningDrainKeepsTheEngineUntilTheQueueIsEmpty)
{
    auto engine = started({a});
    Hooks hooks;
    hooks.attach(*engine);
    sink->hold = true;
    engine->injectTestFrame(a.id, "1");
    engine->injectTestFrame(a.id, "2");
    rig.loop.runUntilIdle();
    const std::weak_ptr<Engine> weak = engine;
    // Drops the test's own pointer; from here on only the unfinished drain keeps the engine alive.
    engine.reset();
    ASSERT_FALSE(weak.expired());

    sink->answer();
    rig.loop.runUntilIdle();
    // Reading 2 is now with the sink, so the engine has to survive the end of reading 1.
    ASSERT_FALSE(weak.expired());
    sink->answer();
    rig.loop.runUntilIdle();
    EXPECT_EQ(hooks.calls, (Strings{"emitted A 1", "log A 1", "emitted A 2", "log A 2"}));
    // Released only after the hooks of the last reading have run, and without anyone having to
    // shut the engine down.
    EXPECT_TRUE(weak.expired());
}

TEST_F(EngineTest, PortAnnouncementsReconnectOnlyIdleSerialDevicesAndAtOnce)
{
    test::TempFolder folder("tavro-engine");
    const std::string plainFile = (folder / "ttyPlain").string();
    DeviceProfile waiting = device("Waiting", "/dev/ttyA");
    DeviceProfile connected = device("Connected", "/dev/ttyB");
    DeviceProfile connecting = device("Connecting", "/dev/ttyC");
    // This path is not in the port list and the file does not exist yet. Creating it later makes
    // the device available without the list ever naming it.
    DeviceProfile missing = device("Missing", plainFile);
    DeviceProfile network = device("Network", "");
    network.source = SourceKind::TCP{"192.0.2.1", 4001};
    rig.watch.ports = {port("/dev/ttyA"), port("/dev/ttyB"), port("/dev/ttyC")};
    auto engine = started({waiting, connected, connecting, missing, network});
    rig.report("/dev/ttyA", SourceState::Failed{"gone"});
    rig.report("/dev/ttyB", SourceState::Connected{});
    rig.report("/dev/ttyC", SourceState::Connecting{});
    // A network source is labelled with host and port joined by a colon, which is the key report()
    // needs.
    rig.report("192.0.2.1:4001", SourceState::Failed{"refused"});
    EXPECT_EQ(engine->status(missing.id)->state(), SourceState::Disconnected{Loc::loc("Port not available")});
    rig.takeCalls();

    // The list changes: the waiting and the missing device try again at once.
    Notes notes;
    const auto connection = count(*engine, notes);
    std::ofstream(plainFile) << "";
    // No device uses this port; it only makes the announced list differ from the stored one.
    rig.watch.ports.push_back(port("/dev/ttyD"));
    rig.watch.announce();
    rig.loop.runUntilIdle();
    EXPECT_EQ(notes.ports, 1);
    auto calls = rig.takeCalls();
    std::sort(calls.begin(), calls.end()); // sessions are visited in no particular order
    Strings expected{"open /dev/ttyA", "start /dev/ttyA", "open " + plainFile, "start " + plainFile};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(engine->status(missing.id)->resolvedPath(), plainFile);

    // The cancelled retries never run; the TCP device keeps its own schedule.
    rig.loop.advance(1s);
    // Had the failed serial device kept its old retry, a second open of /dev/ttyA would show up
    // here.
    EXPECT_EQ(rig.takeCalls(), (Strings{"open 192.0.2.1:4001", "start 192.0.2.1:4001"}));
}

TEST_F(EngineTest, WhileNoPortExistsEveryAnnouncementTriesAgain)
{
    test::TempFolder folder("tavro-engine");
    const std::string path = (folder / "ttyLate").string();
    rig.watch.ports = {};
    auto engine = started({device("Late", path)});
    Notes notes;
    const auto connection = count(*engine, notes);

    // The list is unchanged and the file is still missing, so the new attempt finds nothing to
    // open and leaves no call.
    rig.watch.announce(); // the same empty list again
    rig.loop.runUntilIdle();
    EXPECT_EQ(rig.takeCalls(), Strings{});
    std::ofstream(path) << "";
    rig.watch.announce();
    rig.loop.runUntilIdle();
    EXPECT_EQ(rig.takeCalls(), (Strings{"open " + path, "start " + path}));
    // Both announcements carried the same empty list, so the ports field never changed, although
    // the second one led to a connection.
    EXPECT_EQ(notes.ports, 0);

    // Shown lists are stored, never acted on.
    engine->showPorts({port("/dev/ttyZ")});
    engine->showPorts({port("/dev/ttyZ")});
    // The device is idle again, so an announcement could make it reconnect; showing a list must
    // not.
    rig.report(path, SourceState::Disconnected{});
    engine->showPorts({});
    // The second identical list does not notify. Only the first ttyZ list and the final empty one
    // count.
    EXPECT_EQ(notes.ports, 2);
    EXPECT_EQ(engine->ports(), Engine::Ports{});
    EXPECT_EQ(rig.takeCalls(), Strings{});
}

TEST_F(EngineTest, AnAliasedPortShowsItsOwnPathAndOpensTheTarget)
{
    auto engine = rig.make(AppConfig{.devices = {device("Sim", "/dev/ttySim")}}, Engine::Sinks{});
    // Set before apply(), which opens the session before it returns. The status keeps the
    // configured path and only the source is given the target.
    engine->portAliases["/dev/ttySim"] = "/dev/pts/77";
    engine->showPorts({port("/dev/ttyA")});
    engine->apply(engine->config()); // as the site renderer does, without start()
    const auto status = engine->status(engine->config().devices[0].id);
    EXPECT_EQ(status->resolvedPath(), "/dev/ttySim");
    EXPECT_EQ(rig.takeCalls(), (Strings{"open /dev/pts/77", "start /dev/pts/77"}));
}

TEST_F(EngineTest, CommandsTriggersAndTestLinesReachOnlyARunningSession)
{
    const Trigger weigh = trigger("Weigh", "W\\r");
    a.triggers = {weigh};
    auto engine = started({a});
    const auto status = engine->status(a.id);
    // An unknown trigger, an unknown device and a send to an unknown device are dropped without an
    // error entry, since no session is there to report one.
    engine->trigger(a.id, Uuid::random());
    engine->trigger(Uuid::random(), weigh.id);
    engine->send(Uuid::random(), "X", "Command");
    EXPECT_EQ(errorTexts(*status), Strings{});

    rig.report("/dev/ttyA", SourceState::Connecting{});
    engine->trigger(a.id, weigh.id); // refused by the session
    // Here a session exists, so the refusal goes to the device's monitor, labelled with the
    // trigger's name.
    EXPECT_EQ(errorTexts(*status), Strings{Loc::loc("{label}: not connected", {{"label", "Weigh"}})});
    rig.report("/dev/ttyA", SourceState::Connected{});
    rig.takeCalls();
    engine->trigger(a.id, weigh.id);
    engine->send(a.id, "Z\\r", "Zero");
    EXPECT_EQ(rig.takeCalls(), (Strings{"send W<CR> /dev/ttyA", "send Z<CR> /dev/ttyA"}));

    engine->shutdown();
    EXPECT_EQ(rig.takeCalls(), Strings{"stop /dev/ttyA"});
    EXPECT_EQ(status->state(), SourceState::Disconnected{});
    // Shutting down ends the sessions but not the statuses, so a window that still shows one keeps
    // valid data.
    EXPECT_EQ(engine->status(a.id), status);
    const auto monitor = status->monitor();
    engine->send(a.id, "Z\\r", "Zero");
    engine->trigger(a.id, weigh.id);
    engine->injectTestFrame(a.id, "5 g");
    rig.watch.announce(); // no longer watched
    rig.loop.runUntilIdle();
    EXPECT_EQ(status->monitor(), monitor);
    EXPECT_EQ(rig.takeCalls(), Strings{});

    // Shutdown is not final: applying the same configuration opens a new session, because the old
    // one is gone even though the profile is equal.
    engine->apply(engine->config()); // starts again
    EXPECT_EQ(rig.takeCalls(), (Strings{"open /dev/ttyA", "start /dev/ttyA"}));
}

} // namespace
} // namespace tavro
