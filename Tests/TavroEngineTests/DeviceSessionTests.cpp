/*
 * Drives a DeviceSession with a virtual clock and hand-fed byte sources, then compares what it
 * leaves in the status, its monitor, the emitted readings and one ordered list of source calls.
 * The Rig builds the session and stands in for path lookup, source factory and clock; tests push
 * bytes and states through the newest source's callbacks. The loop is drained after a push,
 * because the session handles reports there and not inside the callback. Time moves only when a
 * test advances the loop, so retry and trigger times can be compared to the millisecond.
 */
#include "TavroEngine/DeviceSession.hpp"

#include "FakeByteSource.hpp"
#include "TavroCore/Escapes.hpp"
#include "TavroCore/Loc.hpp"
#include "TavroPlatform/ManualLoop.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <variant>
#include <vector>

namespace tavro {

// GoogleTest finds PrintTo through the namespace of the argument's type, and that lookup does not
// reach into an unnamed namespace, so this one stands outside it.
static void PrintTo(const SourceState& state, std::ostream* out)
{
    // A throwaway status turns the state into words; its id and name play no part in the text.
    DeviceStatus status(Uuid(), "");
    status.setState(state);
    *out << status.stateText();
}

namespace {

using namespace std::chrono_literals;

// Nothing exists here, so without a hook the port is not available.
const std::string portPath = "/dev/tavro-test-port";

// A session's surroundings: a virtual clock, fake sources recording into one call list,
// and hooks that record what they are asked.
struct Rig {
    ManualLoop loop;
    // Shared by all sessions of one rig, so a second session can be checked against what the first
    // one left behind.
    std::shared_ptr<DeviceStatus> status = std::make_shared<DeviceStatus>(Uuid::random(), "Scale");
    // The hooks below and each fake source write into this one list, which makes the order between
    // "resolve", "open", "start", "send" and "stop" comparable.
    std::shared_ptr<std::vector<std::string>> calls = std::make_shared<std::vector<std::string>>();
    // One source for each open, the newest last. Holding them here also keeps a source alive after
    // its session is gone.
    std::vector<std::shared_ptr<FakeByteSource>> sources;
    std::vector<std::string> emitted;
    bool portAvailable = true;

    // Virtual milliseconds since the rig was made, so a call one second in ends with " @1000".
    std::string at() const { return " @" + std::to_string(loop.now()); }

    // The hooks capture this rig, so it has to stay in place and outlive the session. Tests
    // declare the rig first, which destroys the session before it.
    std::shared_ptr<DeviceSession> make(DeviceProfile profile)
    {
        // The factory notes the path it is asked to open, which may differ from the configured one
        // when openPath redirects it.
        auto session = DeviceSession::create(
            std::move(profile), status, loop,
            [this](const SourceKind&, const std::string& path, const SerialSettings&) {
                calls->push_back("open " + path + at());
                sources.push_back(std::make_shared<FakeByteSource>(calls));
                return sources.back();
            },
            [this] { return std::chrono::system_clock::time_point(std::chrono::milliseconds(loop.now())); });
        // Asked before each open of a serial port. An empty answer ends the attempt without a
        // source, which leaves "resolve" without an "open" in the list.
        session->resolvePath = [this](const std::string& path,
                                      const std::optional<PortMatch>&) -> std::optional<std::string> {
            calls->push_back("resolve" + at());
            return portAvailable ? std::optional(path) : std::nullopt;
        };
        session->onEmit = [this](const Reading& reading, const DeviceProfile&) { emitted.push_back(reading.text); };
        return session;
    }

    // Needs at least one open before it: with portAvailable false no source is ever made and there
    // is no last element.
    FakeByteSource& source() { return *sources.back(); }

    // Delivers one chunk as the source would and lets the session handle it. No virtual time
    // passes, so an idle gap or retry that is due later stays pending.
    void receive(std::string_view bytes)
    {
        source().onData(Bytes(bytes.begin(), bytes.end()));
        loop.runUntilIdle();
    }

    void report(SourceState state)
    {
        source().onState(std::move(state));
        loop.runUntilIdle();
    }
};

// Values with an optional lower-case unit and an optional status word; "US" is unstable.
DeviceProfile scaleProfile()
{
    DeviceProfile profile{.name = "Scale", .source = SourceKind::Serial{portPath}};
    // For "12.5 g US" this gives value 12.5, unit g and status US. Letter case alone tells unit
    // and status apart, so a unit in capitals would be read as a status.
    profile.parse.pattern = R"((?<value>-?\d+(?:\.\d+)?)\s*(?<unit>[a-z]+)?\s*(?<status>[A-Z]+)?)";
    profile.parse.unstableStatuses = {"US"};
    profile.parse.errorPattern = "^ERR";
    profile.parse.ignorePattern = "^#";
    // Lets unstable readings through to the output; otherwise the row with "US" would have nothing
    // to emit.
    profile.output.filter.onlyStable = false;
    return profile;
}

// A monitor entry cut down to what the tests compare, with the bytes as a string so that a
// mismatch prints readably.
struct Entry {
    MonitorKind kind;
    std::string text;
    std::string bytes = {};
    friend bool operator==(const Entry&, const Entry&) = default;
};

// Has to be in the same namespace as Entry for GoogleTest to find it.
void PrintTo(const Entry& entry, std::ostream* out)
{
    *out << rawValue(entry.kind) << " \"" << entry.text << "\" [" << entry.bytes << "]";
}

std::vector<Entry> entriesOf(const DeviceStatus& status)
{
    std::vector<Entry> entries;
    for (const auto& item : status.monitor()) {
        entries.push_back({item.kind, item.text, std::string(item.bytes.begin(), item.bytes.end())});
    }
    return entries;
}

// The text is the escaped form and the bytes are the raw ones, so "S\r\n" is expected as
// "S<CR><LF>" beside its three bytes.
Entry rx(std::string bytes)
{
    return {MonitorKind::rx, Escapes::visible(Bytes(bytes.begin(), bytes.end())), bytes};
}
Entry tx(std::string bytes)
{
    return {MonitorKind::tx, Escapes::visible(Bytes(bytes.begin(), bytes.end())), bytes};
}
Entry info(const std::string& path)
{
    return {MonitorKind::info, Loc::loc("connected: {path}", {{"path", path}})};
}
// The bytes stay empty for errors that belong to no frame, such as a failed read; a device error
// carries its frame.
Entry error(std::string text, std::string bytes = {})
{
    return {MonitorKind::error, std::move(text), std::move(bytes)};
}
// The text holds value and unit only, while the status word shows up just in the frame: "12.5 g
// US" gives "12.5 g", the unstable mark and the arrow.
Entry output(std::string frame, const std::string& valueAndUnit, bool stable = true)
{
    return {MonitorKind::reading,
            valueAndUnit + (stable ? "" : Loc::loc(" (unstable)")) + Loc::loc(" → output"), std::move(frame)};
}
std::string notConnected(const std::string& label)
{
    return Loc::loc("{label}: not connected", {{"label", label}});
}
// Takes the message from the parser itself, so the expectation does not depend on the wording of
// the regex engine. The fallback makes the comparison fail should the pattern compile after all.
std::string compileErrorOf(const std::string& pattern)
{
    return Parser(ParseRule{.pattern = pattern}).compileError().value_or("compiles");
}

// The calls of one successful serial attempt. The source is created and started in the same
// virtual millisecond in which the path was resolved.
std::vector<std::string> opened(std::int64_t at, const std::string& path = portPath)
{
    const auto when = " @" + std::to_string(at);
    return {"resolve" + when, "open " + path + when, "start"};
}

// Appends the lists in argument order, so the arguments read as the timeline of a case.
template <class... Parts>
std::vector<std::string> join(Parts... parts)
{
    std::vector<std::string> all;
    (all.insert(all.end(), parts.begin(), parts.end()), ...);
    return all;
}

struct Receive {
    std::string bytes;
};
struct Report {
    SourceState state;
};
// The command is in escape notation and is decoded by the session; the label is what the error
// names when nothing is connected.
struct Send {
    std::string command;
    std::string label;
};
// Virtual time, so a wait of 60 s costs nothing and still fires every timer due in it.
struct Wait {
    std::chrono::milliseconds time;
};
struct Stop {};
struct Connect {};
// Goes straight to handleFrame, past source and framing, which is why it leaves no rx entry and no
// byte count.
struct TestLine {
    std::string line; // escape notation
};
using Step = std::variant<Receive, Report, Send, Wait, Stop, Connect, TestLine>;

const Step connecting = Report{SourceState::Connecting{}};
const Step connected = Report{SourceState::Connected{}};

TEST(DeviceSession, BytesAndStatesGiveTheseMonitorEntries)
{
    // Two frames of 5 bytes and 4097 without a line ending make the 4107 received bytes. The
    // overflow comes after both frames are out, so neither is lost with the discarded rest.
    const std::string overflowing = "1 g\r\n2 g\r\n" + std::string(4097, 'x');
    // The defaults describe a serial device that opens once at 0, connects and receives nothing,
    // so a row names only what differs. Designated initialisers must follow the order of
    // declaration, so moving a member means reordering the rows.
    struct Case {
        const char* name;
        // Applied to the profile before the session is created from it.
        std::function<void(DeviceProfile&)> change = {};
        // Applied to the finished session before start, so it can replace the hooks the rig has
        // set.
        std::function<void(DeviceSession&)> hooks = {};
        bool portAvailable = true;
        std::vector<Step> steps = {};
        std::vector<Entry> entries = {};
        std::vector<std::string> calls = opened(0);
        SourceState state = SourceState::Connected{};
        // An error entry does not imply a last error: the overflow row logs one and expects this
        // to stay empty.
        std::optional<std::string> lastError = {};
        // The path as configured or resolved, not the target behind openPath; the aliased row
        // opens the target and still expects this one.
        std::optional<std::string> resolvedPath = portPath;
        std::vector<std::string> emitted = {};
        // Counts raw bytes with line endings, and ignored frames too: "# tare\r\n" adds 8.
        std::int64_t received = 0;
        std::optional<std::string> lastReading = {};
    };
    // The retry delays add up to the expected times: 1, 2, 4, 8, 10 and 10 s after 0 give 1000,
    // 3000, 7000, 15000, 25000 and 35000. A connection puts the delay back to 1 s, so the failure
    // at 3000 is retried at 4000 and not at 7000. Disconnected with a reason counts as a loss and
    // is retried; without one it is final, and the partial "7 g" is not emitted, whereas a failure
    // does emit it. A pattern that does not compile is reported, yet the port is still opened.
    const Case cases[] = {
        {.name = "pattern that does not compile",
         .change = [](DeviceProfile& p) { p.parse.pattern = "(?<value>\\d+"; },
         .entries = {error(compileErrorOf("(?<value>\\d+"))},
         .state = SourceState::Disconnected{},
         .lastError = compileErrorOf("(?<value>\\d+")},
        {.name = "TCP device shows host and port",
         .change = [](DeviceProfile& p) { p.source = SourceKind::TCP{"10.0.0.5", 4001}; },
         .steps = {connecting, connected},
         .entries = {info("10.0.0.5:4001")},
         .calls = {"open 10.0.0.5:4001 @0", "start"},
         .resolvedPath = "10.0.0.5:4001"},
        {.name = "missing port retries after 1, 2, 4, 8, 10, 10 s",
         .portAvailable = false,
         .steps = {Wait{35s}},
         .calls = {"resolve @0", "resolve @1000", "resolve @3000", "resolve @7000", "resolve @15000",
                   "resolve @25000", "resolve @35000"},
         .state = SourceState::Disconnected{Loc::loc("Port not available")},
         .resolvedPath = std::nullopt},
        {.name = "without hooks a file at the configured path is opened",
         .change = [](DeviceProfile& p) { p.source = SourceKind::Serial{"/dev/null"}; },
         .hooks = [](DeviceSession& s) { s.resolvePath = nullptr; },
         .calls = {"open /dev/null @0", "start"},
         .state = SourceState::Disconnected{},
         .resolvedPath = "/dev/null"},
        {.name = "aliased port shows the resolved path and opens the target",
         .hooks = [](DeviceSession& s) { s.openPath = [](const std::string& path) { return path + "-target"; }; },
         .steps = {connected},
         .entries = {info(portPath)},
         .calls = {"resolve @0", "open " + portPath + "-target @0", "start"}},
        {.name = "two frames, then an overflow",
         .steps = {connected, Receive{overflowing}},
         .entries = {info(portPath), rx(overflowing), output("1 g", "1 g"), output("2 g", "2 g"),
                     error(Loc::loc("Buffer overflow: no line ending detected. Check framing settings."))},
         .emitted = {"1", "2"},
         .received = 4107,
         .lastReading = "2"},
        {.name = "device error and unrecognised line",
         .steps = {connected, Receive{"ERR 42\r\nhello\r\n"}},
         .entries = {info(portPath), rx("ERR 42\r\nhello\r\n"),
                     error(Loc::loc("Device error: {text}", {{"text", "ERR 42"}}), "ERR 42"),
                     {MonitorKind::dropped, Loc::loc("not recognized: {text}", {{"text", "hello"}}), "hello"}},
         .lastError = Loc::loc("Device reports: {text}", {{"text", "ERR 42"}}),
         .received = 15},
        {.name = "ignored frame",
         .steps = {connected, Receive{"# tare\r\n"}},
         .entries = {info(portPath), rx("# tare\r\n")},
         .received = 8},
        {.name = "unstable reading emitted, then dropped as unchanged",
         .change = [](DeviceProfile& p) { p.output.filter.onlyOnChange = true; },
         .steps = {connected, Receive{"12.5 g US\r\n12.5 g US\r\n"}},
         .entries = {info(portPath), rx("12.5 g US\r\n12.5 g US\r\n"), output("12.5 g US", "12.5 g", false),
                     {MonitorKind::dropped, "12.5 g" + Loc::loc(" ignored: {why}", {{"why", Loc::loc("unchanged")}}),
                      "12.5 g US"}},
         .emitted = {"12.5"},
         .received = 22,
         .lastReading = "12.5"},
        {.name = "test line is a frame without rx entry or byte count",
         .steps = {TestLine{"7\\r"}},
         .entries = {output("7\r", "7")},
         .state = SourceState::Disconnected{},
         .emitted = {"7"},
         .lastReading = "7"},
        {.name = "connected with two commands after connecting",
         .change = [](DeviceProfile& p) { p.initCommands = {"S\\r\\n", "T"}; },
         .steps = {connecting, Report{SourceState::Disconnected{"gone"}}, Wait{1s}, connecting, connected},
         .entries = {error("gone"), info(portPath), tx("S\r\n"), tx("T")},
         .calls = join(opened(0), std::vector<std::string>{"stop"}, opened(1000),
                       std::vector<std::string>{"send S<CR><LF>", "send T"})},
        {.name = "a connection resets the retry delay",
         .steps = {Report{SourceState::Failed{"a"}}, Wait{1s}, Report{SourceState::Failed{"b"}}, Wait{2s}, connected,
                   Report{SourceState::Failed{"c"}}, Wait{1s}},
         .entries = {error("a"), error("b"), info(portPath), error("c")},
         .calls = join(opened(0), std::vector<std::string>{"stop"}, opened(1000), std::vector<std::string>{"stop"},
                       opened(3000), std::vector<std::string>{"stop"}, opened(4000)),
         .state = SourceState::Failed{"c"},
         .lastError = "c"},
        {.name = "failure handles the partial frame",
         .steps = {connected, Receive{"7 g"}, Report{SourceState::Failed{"Read error"}}},
         .entries = {info(portPath), rx("7 g"), error("Read error"), output("7 g", "7 g")},
         .calls = join(opened(0), std::vector<std::string>{"stop"}),
         .state = SourceState::Failed{"Read error"},
         .lastError = "Read error",
         .emitted = {"7"},
         .received = 3,
         .lastReading = "7"},
        {.name = "orderly disconnect changes only the state",
         .steps = {connected, Receive{"7 g"}, Report{SourceState::Disconnected{}}, Wait{60s}},
         .entries = {info(portPath), rx("7 g")},
         .state = SourceState::Disconnected{},
         .received = 3},
        {.name = "send while connecting, then connected",
         .steps = {connecting, Send{"P\\r\\n", "Print"}, connected, Send{"P\\r\\n", "Print"}},
         .entries = {error(notConnected("Print")), info(portPath), tx("P\r\n")},
         .calls = join(opened(0), std::vector<std::string>{"send P<CR><LF>"})},
        {.name = "stop with a retry pending",
         .steps = {Report{SourceState::Failed{"x"}}, Stop{}, Wait{60s}, Connect{}},
         .entries = {error("x")},
         .calls = join(opened(0), std::vector<std::string>{"stop"}),
         .state = SourceState::Disconnected{},
         .lastError = "x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh rig for each row puts the clock back to 0 and empties the call list, so no row
        // depends on another.
        Rig rig;
        rig.portAvailable = c.portAvailable;
        auto profile = scaleProfile();
        if (c.change) {
            c.change(profile);
        }
        auto session = rig.make(profile);
        if (c.hooks) {
            c.hooks(*session);
        }
        session->start();
        rig.loop.runUntilIdle();
        for (const auto& step : c.steps) {
            if (const auto* receive = std::get_if<Receive>(&step)) {
                rig.receive(receive->bytes);
            } else if (const auto* report = std::get_if<Report>(&step)) {
                rig.report(report->state);
            } else if (const auto* send = std::get_if<Send>(&step)) {
                // Called directly and not through the source, as a user or trigger would; the
                // command is still in escape notation here.
                session->send(send->command, send->label);
            } else if (const auto* wait = std::get_if<Wait>(&step)) {
                // Retries that fall due on the way run at their own times, not at the end of the
                // wait.
                rig.loop.advance(wait->time);
            } else if (std::holds_alternative<Stop>(step)) {
                session->stop();
            } else if (std::holds_alternative<Connect>(step)) {
                // After a stop this must not open the port again; the last row expects no second
                // "resolve".
                session->connect();
            } else if (const auto* line = std::get_if<TestLine>(&step)) {
                session->handleFrame(Escapes::decode(line->line));
            }
            // Sends, stops and test lines do not drain the loop themselves, and the next step must
            // find their effects in place.
            rig.loop.runUntilIdle();
        }
        const auto& status = *rig.status;
        EXPECT_EQ(entriesOf(status), c.entries);
        EXPECT_EQ(*rig.calls, c.calls);
        EXPECT_EQ(status.state(), c.state);
        EXPECT_EQ(status.lastError(), c.lastError);
        EXPECT_EQ(status.resolvedPath(), c.resolvedPath);
        EXPECT_EQ(rig.emitted, c.emitted);
        // The counter goes up once for each emitted reading; dropped, ignored and unrecognised
        // frames leave it alone.
        EXPECT_EQ(status.counter(), static_cast<std::int64_t>(c.emitted.size()));
        EXPECT_EQ(status.received(), c.received);
        EXPECT_EQ(status.lastReading() ? std::optional(status.lastReading()->text.str()) : std::nullopt,
                  c.lastReading);
    }
}

// The 49 ms trigger never fires and the one without an interval waits to be called. "Poll" fires
// at 50 and 100 ms without a connection, which gives two errors, and at 150 ms with one, which
// sends.
TEST(DeviceSession, IntervalTriggersFromFiftyMillisecondsSendConnectedOrNot)
{
    Rig rig;
    auto profile = scaleProfile();
    profile.triggers = {
        Trigger{.name = "Fast", .command = "F", .intervalMs = 49},
        Trigger{.name = "Poll", .command = "P", .intervalMs = 50},
        Trigger{.name = "Manual", .command = "M"},
    };
    auto session = rig.make(profile);
    session->start();
    // Only the port is open at this point; the fake source has not reported a connection, so both
    // sends are refused before they reach it.
    rig.loop.advance(100ms);
    rig.report(SourceState::Connected{});
    rig.loop.advance(50ms);
    session->stop();
    // Twenty more intervals pass after the stop. A timer left running would add errors to the
    // monitor or a "send P" after "stop".
    rig.loop.advance(1s);

    EXPECT_EQ(entriesOf(*rig.status),
              (std::vector<Entry>{error(notConnected("Poll")), error(notConnected("Poll")), info(portPath), tx("P")}));
    EXPECT_EQ(*rig.calls, join(opened(0), std::vector<std::string>{"send P", "stop"}));
}

// With a gap of 250 the chunks come at 0 and 249 ms. The second moves the flush from 250 to 499,
// so nothing is out at 498 and "12" is out one millisecond later.
TEST(DeviceSession, IdleGapFlushesTheFrameAGapAfterTheLastChunk)
{
    struct Case {
        std::int64_t gapMs;
        std::chrono::milliseconds wait; // after the second chunk
    };
    // A gap of 0 is expected to act like one of 10 ms, so a frame split over two chunks is still
    // joined.
    for (const auto& c : {Case{0, 10ms}, Case{250, 250ms}}) {
        SCOPED_TRACE(c.gapMs);
        Rig rig;
        auto profile = scaleProfile();
        profile.framing = FramingRule::IdleGap{c.gapMs};
        auto session = rig.make(profile);
        session->start();
        rig.report(SourceState::Connected{});
        rig.receive("1");
        rig.loop.advance(c.wait - 1ms);
        rig.receive("2"); // restarts the wait
        rig.loop.advance(c.wait - 1ms);
        EXPECT_TRUE(rig.emitted.empty());
        rig.loop.advance(1ms);
        EXPECT_EQ(rig.emitted, std::vector<std::string>{"12"});
        EXPECT_EQ(entriesOf(*rig.status).back(), output("12", "12"));
    }
}

TEST(DeviceSession, StoppedSessionLeavesTheSharedStatusToTheNextSession)
{
    Rig rig;
    auto profile = scaleProfile();
    profile.framing = FramingRule::IdleGap{100};
    auto old = rig.make(profile);
    old->start();
    rig.report(SourceState::Connected{});
    rig.receive("5"); // its idle flush is pending
    // Kept by itself because the next session adds a newer source, after which the rig's source()
    // means that one.
    auto oldSource = rig.sources.back();
    // On their way to the main loop when the engine stops the session for a changed profile.
    oldSource->onData(Bytes{'6'});
    // Pushed without draining the loop, so the session is stopped while the byte and this failure
    // still wait in the queue.
    oldSource->onState(SourceState::Failed{"late"});
    old->stop();
    // The source may still report after the stop, so its callback has to remain callable and do
    // nothing.
    oldSource->onData(Bytes{'7'});

    auto next = rig.make(profile);
    next->start();
    // Long enough for the old 100 ms flush and for any retry the late failure could have started.
    rig.loop.advance(20s);

    // Neither 6 nor 7 appears, and the pending "5" is not flushed into a reading either.
    EXPECT_EQ(entriesOf(*rig.status), (std::vector<Entry>{info(portPath), rx("5")}));
    EXPECT_EQ(rig.status->received(), 1);
    EXPECT_EQ(rig.status->state(), SourceState(SourceState::Disconnected{}));
    EXPECT_EQ(rig.status->lastError(), std::nullopt);
    EXPECT_TRUE(rig.emitted.empty());
    // The clock stood still between the two sessions, so the second attempt is also stamped 0. A
    // retry by the old session would show up as a third attempt.
    EXPECT_EQ(*rig.calls, join(opened(0), std::vector<std::string>{"stop"}, opened(0)));

    // The new session still drives the shared status, so the silence above comes from the old one
    // being cut off.
    rig.report(SourceState::Connecting{});
    EXPECT_EQ(rig.status->state(), SourceState(SourceState::Connecting{}));
}

TEST(DeviceSession, DroppedSessionIsNotKeptAliveByItsSourceOrTimers)
{
    Rig rig;
    auto profile = scaleProfile();
    profile.triggers = {Trigger{.name = "Poll", .command = "P", .intervalMs = 50}};
    auto session = rig.make(profile);
    session->start();
    // Leaves both a retry and the interval trigger waiting in the loop, the two timers that could
    // hold on to the session.
    rig.report(SourceState::Failed{"x"}); // a retry is pending
    const std::weak_ptr<DeviceSession> weak = session;
    auto source = rig.sources.back();
    // This is the last strong reference held by the test. If a timer or source callback owned the
    // session as well, the weak pointer would not expire.
    session.reset();
    EXPECT_TRUE(weak.expired());

    // The rig still owns the source, so its callbacks run after the session has been destroyed and
    // must not touch it.
    source->onData(Bytes{'1', '\r', '\n'});
    source->onState(SourceState::Connected{});
    rig.loop.advance(20s);
    // In 20 s the 50 ms trigger would have logged hundreds of "not connected" errors and the retry
    // would have opened the port again.
    EXPECT_EQ(entriesOf(*rig.status), std::vector<Entry>{error("x")});
    EXPECT_EQ(*rig.calls, join(opened(0), std::vector<std::string>{"stop"}));
}

} // namespace
} // namespace tavro
