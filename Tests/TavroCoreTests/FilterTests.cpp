/*
 * Feeds hand-built readings to FilterState::decide and compares each FilterDecision with the
 * expected emit or drop reason. The state remembers the last emitted reading and its time between
 * calls, so tests of a single decision start from a fresh state, while the interval and change
 * tests pass several readings through one state in a fixed order. The last test checks the German
 * wording of the reasons the tables expect.
 */
#include "TavroCore/Filter.hpp"

#include "TavroCore/Loc.hpp"

#include <gtest/gtest.h>

#include <ostream>

namespace tavro {

// GoogleTest finds this by argument-dependent lookup, which does not look into the unnamed
// namespace below, so it has to stay directly in tavro. Without it a failed comparison would not
// show the drop reason.
static void PrintTo(const FilterDecision& decision, std::ostream* out)
{
    *out << (decision.drop() ? "drop: " + decision.drop()->reason : std::string("emit"));
}

namespace {

using namespace std::chrono_literals;
using Time = std::chrono::system_clock::time_point;

Decimal number(std::string_view text)
{
    return Decimal::parsePlain(text).value();
}

// Value and text come from the same string, so "12.50" and "12.5" make readings that are equal in
// value but differ in text.
Reading reading(std::string_view text, bool stable = true, std::optional<Text> unit = std::nullopt)
{
    return Reading{.value = number(text), .text = text, .unit = std::move(unit), .stable = stable};
}

Reading textReading(std::string_view text)
{
    return Reading{.text = text, .stable = true, .isText = true};
}

// The key goes through Loc::loc, so cases are compared with the localized reason and not with the
// bare key.
FilterDecision drop(std::string_view key)
{
    return FilterDecision::Drop{Loc::loc(key)};
}

const FilterDecision emit = FilterDecision::Emit{};
// The clock's epoch serves as a fixed origin; times are offsets from it, so no result depends on
// when the tests run.
const Time start{};

TEST(Filter, TestsRunInOrderWithTheirReasons)
{
    struct Case {
        const char* name;
        FilterRule rule;
        Reading reading;
        FilterDecision expected;
    };
    // Readings that fail two tests at once reveal the order: an unstable 5 must report "unstable"
    // although it is also below 10, and 0 must report "below minimum" although skipZero is set.
    const FilterRule everything{.minValue = number("10"), .maxValue = number("20"), .skipZero = true};
    const Case cases[] = {
        {"defaults pass a stable reading", {}, reading("1"), emit},
        {"defaults drop an unstable one", {}, reading("1", false), drop("unstable")},
        {"stability off", {.onlyStable = false}, reading("1", false), emit},
        {"stability before minimum", everything, reading("5", false), drop("unstable")},
        {"below minimum", everything, reading("9.99"), drop("below minimum")},
        {"minimum is inclusive", everything, reading("10.00"), emit},
        {"above maximum", everything, reading("20.01"), drop("above maximum")},
        {"maximum is inclusive", everything, reading("20"), emit},
        {"minimum before zero", everything, reading("0"), drop("below minimum")},
        {"zero", {.skipZero = true}, reading("0.000"), drop("zero")},
        {"negative zero text is zero", {.skipZero = true}, reading("-0.0"), drop("zero")},
        {"crossed limits drop low", {.minValue = number("10"), .maxValue = number("5")}, reading("7"),
         drop("below minimum")},
        {"crossed limits drop high", {.minValue = number("10"), .maxValue = number("5")}, reading("12"),
         drop("above maximum")},
        // Text readings skip the numeric tests (their value is zero).
        {"text passes limits and zero", everything, textReading("ERR"), emit},
        // A first reading has nothing to be too soon after or unchanged from.
        {"first reading", {.onlyOnChange = true, .minIntervalMs = 1000}, reading("1"), emit},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FilterState state;
        EXPECT_EQ(state.decide(c.reading, c.rule, start), c.expected);
        // Only an emit is remembered.
        EXPECT_EQ(state.lastEmitted.has_value(), c.expected.isEmit());
    }
}

TEST(Filter, IntervalIsMeasuredFromTheLastEmission)
{
    const FilterRule rule{.minIntervalMs = 500};
    struct Step {
        std::chrono::nanoseconds at;
        FilterDecision expected;
    };
    // Drops must not restart the interval. 500 ms is emitted because it lies 500 ms after the
    // emission at 0, though only 0.1 ms after the last drop; 700 ms is then just 200 ms after the
    // new emission. The 499.9 ms step would fail if elapsed time were rounded up to whole
    // milliseconds.
    const Step steps[] = {
        {0ms, emit},
        {300ms, drop("too soon after last value")},
        {499ms, drop("too soon after last value")},
        {499'900us, drop("too soon after last value")},
        {500ms, emit},
        {700ms, drop("too soon after last value")},
        {1000ms, emit},
    };
    FilterState state;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.at.count());
        EXPECT_EQ(state.decide(reading("1"), rule, start + step.at), step.expected);
    }
    EXPECT_EQ(state.lastEmitTime, start + 1000ms);
}

TEST(Filter, IntervalOfZeroOrLessIsOff)
{
    // Both readings arrive at the same instant, the smallest possible gap, and the second must
    // still be emitted.
    for (const std::int64_t interval : {0, -5}) {
        FilterState state;
        EXPECT_EQ(state.decide(reading("1"), {.minIntervalMs = interval}, start), emit);
        EXPECT_EQ(state.decide(reading("1"), {.minIntervalMs = interval}, start), emit);
    }
}

TEST(Filter, ChangeComparesValueTextAndUnitOfTheLastEmitted)
{
    struct Case {
        const char* name;
        std::vector<Reading> readings;
        std::vector<FilterDecision> expected;
    };
    // In the first case the third reading is compared with the first: had the dropped 6 been
    // remembered, the second 5 would count as a change and be emitted.
    const Case cases[] = {
        {"dropped readings are not remembered",
         {reading("5"), reading("6", false), reading("5")},
         {emit, drop("unstable"), drop("unchanged")}},
        {"a unit after none",
         {reading("5"), reading("5", true, Text("g"))},
         {emit, emit}},
        {"same unit",
         {reading("5", true, Text("g")), reading("5", true, Text("g"))},
         {emit, drop("unchanged")}},
        {"other fraction digits in the text", {reading("12.50"), reading("12.5")}, {emit, emit}},
        {"status and stability are not compared",
         {Reading{.value = number("5"), .text = "5", .stable = true, .status = Text("ST")},
          Reading{.value = number("5"), .text = "5", .stable = true, .status = Text("US")}},
         {emit, drop("unchanged")}},
        {"text readings", {textReading("A"), textReading("A"), textReading("B")}, {emit, drop("unchanged"), emit}},
    };
    const FilterRule rule{.onlyOnChange = true};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FilterState state;
        for (std::size_t i = 0; i < c.readings.size(); ++i) {
            // The loop is bounded by readings but also indexes expected, so both lists of a case
            // need the same length.
            EXPECT_EQ(state.decide(c.readings[i], rule, start + i * 1s), c.expected[i]) << i;
        }
    }
}

TEST(Filter, ReasonsHaveGermanRows)
{
    // A key that misses its row would come back unchanged in German.
    const std::pair<const char*, const char*> reasons[] = {
        {"unstable", "instabil"},
        {"below minimum", "unter Minimum"},
        {"above maximum", "über Maximum"},
        {"zero", "Null"},
        {"too soon after last value", "zu kurz nach letztem Wert"},
        {"unchanged", "unverändert"},
    };
    // The language is passed explicitly, so the result does not depend on the one in use.
    for (const auto& [key, german] : reasons) {
        EXPECT_EQ(Loc::lookup(key, "de"), german);
    }
}

} // namespace
} // namespace tavro
