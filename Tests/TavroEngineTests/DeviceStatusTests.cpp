/*
 * Checks the observable record of one device: its starting values, which setters notify, the
 * bounded monitor and the wording of each state. Most checks collect the notified fields in order,
 * so a missing, doubled or misplaced notification fails a test just as a wrong value does.
 * Expected texts go through the same text table as the status, so they hold in whatever language
 * it yields.
 */
#include "TavroEngine/DeviceStatus.hpp"

#include "TavroCore/Loc.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace tavro {
namespace {

using Field = DeviceStatusField;
using namespace std::chrono_literals;

// A status with a record of every notification it gives.
struct Observed {
    // Has to be declared before the connection: members are set up in order, and the connection
    // subscribes to this status and writes into the list between them.
    DeviceStatus status{Uuid::random(), "Scale"};
    std::vector<Field> notified;
    // Ends with the struct, before the list it writes to. The callback captures this object, so an
    // Observed must not be copied or moved.
    Connection connection = status.changed.connect([this](Field field) { notified.push_back(field); });
};

MonitorEntry entry(std::string text)
{
    return MonitorEntry{.kind = MonitorKind::info, .text = std::move(text)};
}

// Reduces the monitor to its texts so that order and content can be compared at once.
std::vector<std::string> textsOf(const std::deque<MonitorEntry>& monitor)
{
    std::vector<std::string> texts;
    for (const auto& item : monitor) {
        texts.push_back(item.text);
    }
    return texts;
}

TEST(DeviceStatus, StartsDisconnectedWithNothingKnown)
{
    const auto id = Uuid::random();
    const DeviceStatus status(id, "Bench scale");
    EXPECT_EQ(status.id(), id);
    EXPECT_EQ(status.name(), "Bench scale");
    EXPECT_EQ(status.state(), SourceState(SourceState::Disconnected{}));
    EXPECT_EQ(status.stateText(), Loc::loc("disconnected"));
    EXPECT_FALSE(status.isConnected());
    // Tests for presence and not for content: an empty string or a zero reading here would count
    // as known and fail.
    EXPECT_FALSE(status.resolvedPath() || status.lastReading() || status.lastEmitted() || status.lastError());
    EXPECT_EQ(status.counter(), 0);
    EXPECT_EQ(status.received(), 0);
    EXPECT_TRUE(status.monitor().empty());
    EXPECT_FALSE(status.monitorPaused());
}

TEST(DeviceStatus, SettersNotifyOnlyWhenTheValueDiffers)
{
    // The same reading one second apart. Receive time is part of the comparison, so a scale that
    // repeats its value still notifies.
    const Reading atOne{.text = "5", .receivedAt = std::chrono::system_clock::time_point(1s)};
    const Reading atTwo{.text = "5", .receivedAt = std::chrono::system_clock::time_point(2s)};
    struct Case {
        const char* name;
        std::function<void(DeviceStatus&)> change;
        std::vector<Field> expected;
    };
    // Absent and empty are different values: Disconnected without a reason and with an empty one
    // differ, and so do a missing and an empty last error. Setting the same value again stays
    // quiet.
    const Case cases[] = {
        {"connecting twice",
         [](DeviceStatus& s) {
             s.setState(SourceState::Connecting{});
             s.setState(SourceState::Connecting{});
         },
         {Field::state}},
        {"failed twice with one reason, then another reason",
         [](DeviceStatus& s) {
             s.setState(SourceState::Failed{"a"});
             s.setState(SourceState::Failed{"a"});
             s.setState(SourceState::Failed{"b"});
         },
         {Field::state, Field::state}},
        {"disconnected again, then with an empty reason",
         [](DeviceStatus& s) {
             s.setState(SourceState::Disconnected{});
             s.setState(SourceState::Disconnected{""});
         },
         {Field::state}},
        {"last error absent, empty, absent",
         [](DeviceStatus& s) {
             s.setLastError(std::nullopt);
             s.setLastError("");
             s.setLastError(std::nullopt);
         },
         {Field::lastError, Field::lastError}},
        {"name and resolved path",
         [](DeviceStatus& s) {
             s.setName("Scale");
             s.setName("Scale 2");
             s.setResolvedPath("");
             s.setResolvedPath("");
         },
         {Field::name, Field::resolvedPath}},
        {"readings that differ only in their receive time",
         [&](DeviceStatus& s) {
             s.setLastReading(atOne);
             s.setLastReading(atTwo);
             s.setLastReading(atTwo);
             s.setLastEmitted(atOne);
             s.setLastEmitted(std::nullopt);
         },
         {Field::lastReading, Field::lastReading, Field::lastEmitted, Field::lastEmitted}},
        {"counters set to their value, then incremented in place",
         [](DeviceStatus& s) {
             s.setCounter(0);
             s.setReceived(0);
             s.incrementCounter();
             // Adding notifies even when the amount is 0, unlike the setters around it. That makes
             // one notification for the counter and one for the received bytes out of five calls.
             s.addReceived(0);
             s.setReceived(0);
         },
         {Field::counter, Field::received}},
        {"pause twice",
         [](DeviceStatus& s) {
             s.setMonitorPaused(true);
             s.setMonitorPaused(true);
         },
         {Field::monitorPaused}},
    };
    for (const auto& c : cases) {
        // A new status for each row, since the expected lists assume the starting values, such as
        // the name "Scale" and counters at 0.
        Observed observed;
        c.change(observed.status);
        EXPECT_EQ(observed.notified, c.expected) << c.name;
    }
}

TEST(DeviceStatus, MonitorKeepsTheNewest500AndNotifiesTheTrim)
{
    Observed observed;
    // The first 500 entries fit. The 501st pushes out "1", which makes 501 notifications for
    // appending and one for trimming.
    for (int i = 1; i <= 501; ++i) {
        observed.status.log(entry(std::to_string(i)));
    }
    ASSERT_EQ(observed.status.monitor().size(), DeviceStatus::monitorLimit);
    EXPECT_EQ(observed.status.monitor().front().text, "2");
    EXPECT_EQ(observed.status.monitor().back().text, "501");
    // One per append, and a second one for the trim of the 501st.
    EXPECT_EQ(observed.notified.size(), 502u);

    // Once full, the monitor moves on by one entry at a time, so "2" goes when "502" comes.
    observed.status.log(entry("502"));
    EXPECT_EQ(observed.status.monitor().front().text, "3");
    EXPECT_EQ(observed.status.monitor().back().text, "502");
}

TEST(DeviceStatus, PausedMonitorDropsEntriesSilentlyButStillClears)
{
    Observed observed;
    auto& status = observed.status;
    status.log(entry("before"));
    status.setMonitorPaused(true);
    // Forgets the notifications for the first entry and for the pause itself, so that only what
    // happens while paused is counted.
    observed.notified.clear();

    status.log(entry("while paused"));
    EXPECT_EQ(textsOf(status.monitor()), std::vector<std::string>{"before"});
    EXPECT_TRUE(observed.notified.empty());

    status.clearMonitor();
    // Clearing an already empty monitor notifies again; there is no check for a difference as in
    // the setters.
    status.clearMonitor();
    EXPECT_TRUE(status.monitor().empty());
    EXPECT_EQ(observed.notified, (std::vector<Field>{Field::monitor, Field::monitor}));

    status.setMonitorPaused(false);
    status.log(entry("after"));
    // What was logged during the pause is gone for good and is not added when the monitor resumes.
    EXPECT_EQ(textsOf(status.monitor()), std::vector<std::string>{"after"});
}

TEST(DeviceStatus, StateTextFollowsTheStateThroughTheTextTable)
{
    struct Case {
        SourceState state;
        std::string expected;
        bool connected;
    };
    // An empty reason still selects the wording with a reason, so Disconnected{""} gives the text
    // with empty brackets and only a missing reason gives the plain word.
    const Case cases[] = {
        {SourceState::Failed{"No such file"}, Loc::loc("Error: {reason}", {{"reason", "No such file"}}), false},
        {SourceState::Failed{""}, Loc::loc("Error: {reason}", {{"reason", ""}}), false},
        {SourceState::Connected{}, Loc::loc("connected"), true},
        {SourceState::Connecting{}, Loc::loc("connecting…"), false},
        {SourceState::Disconnected{}, Loc::loc("disconnected"), false},
        {SourceState::Disconnected{"Peer closed"}, Loc::loc("disconnected ({reason})", {{"reason", "Peer closed"}}),
         false},
        {SourceState::Disconnected{""}, Loc::loc("disconnected ({reason})", {{"reason", ""}}), false},
    };
    for (const auto& c : cases) {
        DeviceStatus status(Uuid::random(), "Scale");
        status.setState(c.state);
        EXPECT_EQ(status.stateText(), c.expected);
        EXPECT_EQ(status.isConnected(), c.connected) << c.expected;
    }
}

} // namespace
} // namespace tavro
