/*
 * Tests how Signal calls its connected slots, in the order they were connected, and how a
 * Connection ends that link, by disconnect or by going out of scope. The harder cases change the
 * connections while notify is still running.
 */
#include "TavroPlatform/Signal.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace tavro {
namespace {

TEST(Signal, NotifiesConnectedSlotsInOrderUntilTheConnectionEnds)
{
    Signal<int> signal;
    std::vector<std::string> calls;
    auto first = signal.connect([&](int v) { calls.push_back("first " + std::to_string(v)); });
    {
        // Lives only to the end of this block, so the later notifications no longer reach it.
        auto second = signal.connect([&](int v) { calls.push_back("second " + std::to_string(v)); });
        signal.notify(1);
    }
    signal.notify(2);
    first.disconnect();
    signal.notify(3);
    EXPECT_EQ(calls, (std::vector<std::string>{"first 1", "second 1", "first 2"}));
}

TEST(Signal, DisconnectDuringNotifySkipsTheRemovedSlots)
{
    Signal<> signal;
    std::vector<int> calls;
    Connection first;
    Connection second;
    first = signal.connect([&] {
        calls.push_back(1);
        first.disconnect(); // itself
        second.disconnect(); // a later one
    });
    second = signal.connect([&] { calls.push_back(2); });
    auto third = signal.connect([&] { calls.push_back(3); });
    signal.notify();
    signal.notify();
    // The first notify gives 1 and 3, as slot 2 is removed before its turn; the second gives just
    // 3.
    EXPECT_EQ(calls, (std::vector<int>{1, 3, 3}));
}

TEST(Signal, SlotConnectedDuringNotifyWaitsForTheNextOne)
{
    Signal<> signal;
    int late = 0;
    std::optional<Connection> added;
    auto adder = signal.connect([&] {
        // Connects only once, so late counts the calls of a single slot.
        if (!added) {
            added = signal.connect([&] { ++late; });
        }
    });
    signal.notify();
    EXPECT_EQ(late, 0);
    signal.notify();
    EXPECT_EQ(late, 1);
}

TEST(Signal, ConnectionMayOutliveTheSignal)
{
    Connection connection;
    {
        Signal<> signal;
        connection = signal.connect([] {});
        EXPECT_TRUE(connection.connected());
    }
    // The signal is already destroyed, so disconnecting must not reach into it.
    connection.disconnect();
    EXPECT_FALSE(connection.connected());
}

} // namespace
} // namespace tavro
