/*
 * Checks how a simulated weight becomes a reading: the settling ramp, noise, tare, the forced
 * unstable flag and overload. Each test builds its own WeightState and passes explicit time points
 * to the calls that depend on time, so nothing sleeps. Readings are compared exactly where noise
 * is zero and no ramp is running; elsewhere the tests check bounds.
 */
#include "TavroSimKit/WeightState.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace tavro {
namespace {

using namespace std::chrono_literals;
using Clock = WeightState::Clock;

// Far enough above the clock's epoch that t0 - 1s is still an ordinary time before the change.
const auto t0 = Clock::time_point(1000s);

TEST(WeightStateTests, NewWeightIsSettledAndReadsExactlyWhatWasSet)
{
    WeightState weight(8.0912, 0, 0, 1'000'000);
    EXPECT_EQ(weight.read(t0), (WeightState::Reading{8.0912, true, false}));

    weight.setForcedUnstable(true);
    EXPECT_EQ(weight.read(t0), (WeightState::Reading{8.0912, false, false}));

    // The settling time is zero, so there is no ramp and the new value shows in full at the very
    // time it was set.
    weight.set(12.3449, t0);
    EXPECT_EQ(weight.read(t0), (WeightState::Reading{12.3449, false, false}));
    weight.setForcedUnstable(false);
    EXPECT_EQ(weight.read(t0 + 1ms), (WeightState::Reading{12.3449, true, false}));
}

TEST(WeightStateTests, SettlesAlongTheRampWithOnePercentScatter)
{
    WeightState weight(0, 0, 2000, 1'000'000);
    weight.set(100, t0);

    for (int i = 0; i < 50; ++i) {
        // 500 ms of a 2000 ms ramp is a quarter of the way from 0 to 100, so 25, with a scatter of
        // at most 1 either side.
        const auto early = weight.read(t0 + 500ms);
        EXPECT_GE(early.value, 24);
        EXPECT_LE(early.value, 26);
        EXPECT_FALSE(early.stable);
        // Before the change the ramp has not begun.
        const auto before = weight.read(t0 - 1s);
        EXPECT_GE(before.value, -1);
        EXPECT_LE(before.value, 1);
        EXPECT_FALSE(before.stable);
    }
    EXPECT_EQ(weight.read(t0 + 2000ms), (WeightState::Reading{100, true, false}));
    EXPECT_EQ(weight.read(t0 + 1h), (WeightState::Reading{100, true, false}));

    // A settling weight is unstable whatever forcedUnstable says.
    weight.setForcedUnstable(false);
    weight.set(50, t0 + 1h);
    EXPECT_FALSE(weight.read(t0 + 1h + 1s).stable);
}

TEST(WeightStateTests, NoiseStaysWithinItsBoundsOnASettledWeight)
{
    WeightState weight(5, 0.001, 2000, 1'000'000);
    double lowest = 5;
    double highest = 5;
    for (int i = 0; i < 2000; ++i) {
        const auto reading = weight.read(t0);
        EXPECT_TRUE(reading.stable);
        lowest = std::min(lowest, reading.value);
        highest = std::max(highest, reading.value);
    }
    EXPECT_GE(lowest, 4.999);
    EXPECT_LE(highest, 5.001);
    // Both bounds start at 5, so this fails if every reading came back as exactly 5.
    EXPECT_LT(lowest, highest) << "noise must scatter";
}

TEST(WeightStateTests, ZeroTaresTheGrossWeightAndRestartsTheRamp)
{
    WeightState weight(0, 0, 2000, 1'000'000);
    weight.set(100, t0);
    const auto zeroedAt = t0 + 3s;
    weight.zero(zeroedAt);
    EXPECT_EQ(weight.tare(), 100);

    // The ramp runs from previous (0) to target (100) again, minus the new tare.
    const auto quarter = weight.read(zeroedAt + 500ms);
    // A quarter of the ramp is 25 gross, and 25 - 100 = -75 net, again within 1.
    EXPECT_GE(quarter.value, -76);
    EXPECT_LE(quarter.value, -74);
    EXPECT_FALSE(quarter.stable);
    EXPECT_EQ(weight.read(zeroedAt + 2s), (WeightState::Reading{0, true, false}));
}

TEST(WeightStateTests, SetTareDoesWhatZeroDoes)
{
    WeightState zeroed(0, 0, 0, 1'000'000);
    WeightState tared(0, 0, 0, 1'000'000);
    for (auto* weight : {&zeroed, &tared}) {
        weight->set(42.5, t0);
    }
    zeroed.zero(t0 + 1s);
    tared.setTare(t0 + 1s);
    EXPECT_EQ(tared.tare(), zeroed.tare());
    EXPECT_EQ(tared.read(t0 + 1s), zeroed.read(t0 + 1s));
}

TEST(WeightStateTests, TareValueIsReplacedWithoutRestartingTheSettlingTime)
{
    WeightState weight(10, 0, 2000, 1'000'000);
    // This call takes no time point, and the reading is stable at once: 10 - 4 = 6.
    weight.setTareValue(4);
    EXPECT_EQ(weight.read(t0), (WeightState::Reading{6, true, false}));
}

TEST(WeightStateTests, OverloadLooksAtTheGrossTarget)
{
    WeightState weight(0, 0, 0, 1000);
    EXPECT_FALSE(weight.read(t0).overload);
    weight.set(1200, t0);
    weight.zero(t0);
    // The tare brings the net to 0, yet the gross 1200 is still above the limit of 1000.
    EXPECT_EQ(weight.read(t0), (WeightState::Reading{0, true, true}));

    // The sign does not matter: a gross of -1200 is beyond the limit too.
    weight.set(-1200, t0);
    EXPECT_TRUE(weight.read(t0).overload);
    weight.set(1000, t0);
    EXPECT_FALSE(weight.read(t0).overload) << "the limit itself is not an overload";
}

} // namespace
} // namespace tavro
