#include "TavroApp/Editor/LiveTest.hpp"
#include "TavroApp/Editor/ResultRow.hpp"
#include "TavroCore/Escapes.hpp"

#include <gtest/gtest.h>

#include <chrono>

namespace tavro {
namespace {

using namespace std::chrono_literals;

MonitorEntry entry(MonitorKind kind, std::string bytes)
{
    return MonitorEntry{.kind = kind, .bytes = Bytes(bytes.begin(), bytes.end()), .text = bytes};
}

Bytes bytes(std::string text)
{
    return Bytes(text.begin(), text.end());
}

TEST(LiveTest, RecentFramesAreTheNewestReadingsAndDropsFirst)
{
    std::deque<MonitorEntry> monitor;
    for (int i = 0; i < 12; ++i) {
        monitor.push_back(entry(i % 2 ? MonitorKind::reading : MonitorKind::dropped, std::to_string(i)));
    }
    for (const auto kind : {MonitorKind::error, MonitorKind::rx, MonitorKind::tx, MonitorKind::info}) {
        monitor.push_back(entry(kind, "not a frame"));
    }
    monitor.push_back(entry(MonitorKind::reading, "")); // carries no frame

    const std::vector<Bytes> expected{bytes("11"), bytes("10"), bytes("9"), bytes("8"),
                                      bytes("7"),  bytes("6"),  bytes("5"), bytes("4")};
    EXPECT_EQ(LiveTest::recentFrames(monitor), expected);
    EXPECT_TRUE(LiveTest::recentFrames({}).empty());
}

TEST(LiveTest, ResultLabelsByCase)
{
    const Reading stable{.text = "100.00", .unit = Text("g"), .stable = true};
    Reading unstable = stable;
    unstable.stable = false;
    Reading noUnit = stable;
    noUnit.unit.reset();
    const struct {
        ParseResult result;
        ResultLabel label;
    } cases[] = {
        {ParseResult::Reading{stable}, {"100.00 g", TextStyle::Tone::success}},
        {ParseResult::Reading{unstable}, {"100.00 g (unstable)", TextStyle::Tone::warning}},
        {ParseResult::Reading{noUnit}, {"100.00", TextStyle::Tone::success}},
        {ParseResult::DeviceError{"Err 4"}, {"device error", TextStyle::Tone::error}},
        {ParseResult::NoMatch{"x"}, {"no match", TextStyle::Tone::error}},
        {ParseResult::Ignored{}, {"ignored", TextStyle::Tone::secondary}},
    };
    for (const auto& [result, label] : cases) {
        EXPECT_EQ(resultLabel(result), label) << label.text;
    }
}

TEST(LiveTest, TestLineIsDecodedAndParsedWithTheFramesAsWholeFrames)
{
    LiveTest test;
    const ParseRule rule{.pattern = R"((?<status>[SD]) +(?<value>[-\d.]+) (?<unit>\w+))",
                         .stableStatuses = {"S"}};
    const std::deque<MonitorEntry> monitor{entry(MonitorKind::dropped, "D 1.5 kg\r\n"),
                                           entry(MonitorKind::reading, "S 2.5 kg")};
    const auto outcome = test.run(rule, R"(\x02S 100.00 g\r)", monitor);

    EXPECT_EQ(outcome.compileError, std::nullopt);
    ASSERT_TRUE(outcome.testLine);
    EXPECT_EQ(Escapes::visible(outcome.testLine->frame), "<STX>S 100.00 g<CR>");
    EXPECT_EQ(resultLabel(outcome.testLine->result).text, "100.00 g");
    ASSERT_EQ(outcome.frames.size(), 2u);
    EXPECT_EQ(resultLabel(outcome.frames[0].result).text, "2.5 kg");
    EXPECT_EQ(resultLabel(outcome.frames[1].result).text, "1.5 kg (unstable)");

    EXPECT_EQ(test.run(rule, "", monitor).testLine, std::nullopt);
    EXPECT_TRUE(test.run(rule, "   ", {}).testLine->result.isIgnored());
}

TEST(LiveTest, BrokenPatternShowsItsErrorAndMatchesNothing)
{
    LiveTest test;
    const ParseRule rule{.pattern = R"((?<value>\d+)", .errorPattern = Text("Err")};
    const auto outcome = test.run(rule, "12", {entry(MonitorKind::dropped, "Err 3")});
    ASSERT_TRUE(outcome.compileError);
    EXPECT_EQ(outcome.compileError->rfind("Regex: ", 0), 0u) << *outcome.compileError;
    EXPECT_TRUE(outcome.testLine->result.noMatch());
    EXPECT_TRUE(outcome.frames[0].result.deviceError()); // the error pattern still works
}

// A pattern that backtracks without end used to hold the window for about a second per
// frame and expression, on every keystroke.
TEST(LiveTest, PathologicalPatternGivesUpQuickly)
{
    const std::string line = std::string(40, 'a') + "!";
    std::deque<MonitorEntry> monitor;
    for (std::size_t i = 0; i < LiveTest::frameLimit; ++i) {
        monitor.push_back(entry(MonitorKind::dropped, line));
    }
    const ParseRule rules[] = {
        {.pattern = "(?<value>(a|aa)+)$"},
        {.pattern = "(?<value>a)", .errorPattern = Text("^(a+)+$")},
    };
    for (const ParseRule& rule : rules) {
        SCOPED_TRACE(rule.pattern.str());
        LiveTest test;
        const auto start = std::chrono::steady_clock::now();
        const auto outcome = test.run(rule, line, monitor);
        EXPECT_LT(std::chrono::steady_clock::now() - start, 500ms);
        EXPECT_TRUE(outcome.testLine->result.noMatch());
        for (const auto& row : outcome.frames) {
            EXPECT_TRUE(row.result.noMatch());
        }
    }
}

} // namespace
} // namespace tavro
