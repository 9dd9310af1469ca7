/*
 * Pins the exact AppleScript text built for two spreadsheet apps, and checks how a reading becomes
 * that text and how the runner's outcome becomes the result. The script tests call the static
 * builder directly and need no runner. The emit tests send a profile and a reading through the
 * bridge into a runner that stores the source and returns a preset outcome, so no spreadsheet is
 * touched. The last test uses the real runner with a search path that makes its program lookup
 * fail.
 */
#include "TavroOutput/AppleEventsBridge.hpp"

#include "TavroPlatform/OsaScriptRunner.hpp"
#include "TavroPlatform/UserLocale.hpp"

#include "Support/TempFolder.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace tavro {
namespace {

TEST(AppleEventsBridgeScript, ExcelGoldenTexts)
{
    const std::string head = "tell application \"Microsoft Excel\"\n"
                             "    set value of active cell to \"12,50\"\n";
    EXPECT_EQ(AppleEventsBridge::script(SpreadsheetApp::excel, "12,50", CellMove::down),
              head + "    select (get offset active cell row offset 1 column offset 0)\nend tell");
    EXPECT_EQ(AppleEventsBridge::script(SpreadsheetApp::excel, "12,50", CellMove::right),
              head + "    select (get offset active cell row offset 0 column offset 1)\nend tell");
    // Without a move the statement is empty, but its four-space indent and line break stay, and
    // the comparison is exact.
    EXPECT_EQ(AppleEventsBridge::script(SpreadsheetApp::excel, "12,50", CellMove::none), head + "    \nend tell");
}

TEST(AppleEventsBridgeScript, NumbersGoldenTexts)
{
    const std::string head = "tell application \"Numbers\"\n"
                             "    tell front document\n"
                             "        tell active sheet\n"
                             "            set t to first table whose class of selection range is range\n"
                             "            set c to first cell of selection range of t\n"
                             "            set value of c to \"12.5\"\n";
    const std::string tail = "        end tell\n"
                             "    end tell\n"
                             "end tell";
    // Moving down adds 1 to the row address and keeps the column. Only the first of the two
    // statements is indented; the second starts at column zero.
    EXPECT_EQ(AppleEventsBridge::script(SpreadsheetApp::numbers, "12.5", CellMove::down),
              head +
                  "            set nextCell to cell ((address of row of c) + 1) of column (address of column of c) of t\n"
                  "set selection range of t to range (name of nextCell)\n" +
                  tail);
    EXPECT_EQ(AppleEventsBridge::script(SpreadsheetApp::numbers, "12.5", CellMove::right),
              head +
                  "            set nextCell to cell (address of row of c) of column ((address of column of c) + 1) of t\n"
                  "set selection range of t to range (name of nextCell)\n" +
                  tail);
    EXPECT_EQ(AppleEventsBridge::script(SpreadsheetApp::numbers, "12.5", CellMove::none),
              head + "            \n" + tail);
}

TEST(AppleEventsBridgeScript, ValueIsExactlyOneLiteral)
{
    struct Case {
        std::string value;
        std::string literal;
    };
    // Backslashes are doubled and quotes get a backslash, so the two characters \" become the four
    // characters \\\". Escaping quotes first and doubling backslashes afterwards would give \\\\",
    // where the quote ends the literal early.
    const Case cases[] = {
        {"AB\"12", R"("AB\"12")"},
        {R"(C:\Data)", R"("C:\\Data")"},
        {"ends\\", R"("ends\\")"},
        {R"(\")", R"("\\\"")"},
        {"12.5 g", R"("12.5 g")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const auto script = AppleEventsBridge::script(SpreadsheetApp::excel, c.value, CellMove::none);
        EXPECT_EQ(script, "tell application \"Microsoft Excel\"\n    set value of active cell to " + c.literal +
                              "\n    \nend tell");
    }
}

// Records the scripts and answers with a set outcome.
class RecordingRunner final : public ScriptRunner {
public:
    ScriptOutcome run(std::string_view source) override
    {
        // Stores a copy, because the viewed text need not outlive the call.
        scripts.emplace_back(source);
        return outcome;
    }

    std::vector<std::string> scripts;
    // Its default counts as success, which the tests expecting nullopt rely on.
    ScriptOutcome outcome;
};

class AppleEventsBridgeEmit : public ::testing::Test {
protected:
    // The override is not part of the fixture object, so it is cleared here, even after a fatal
    // assertion, to keep it out of later tests.
    void TearDown() override { setUserLocaleOverride(std::nullopt); }

    static DeviceProfile profile(SpreadsheetApp app, std::optional<TypingOutput> typing)
    {
        DeviceProfile profile{.name = "Scale", .source = SourceKind::Serial{}};
        profile.output.typing = std::move(typing);
        profile.output.appleEvents = AppleEventsOutput{.app = app, .move = CellMove::none};
        return profile;
    }

    static Reading reading(std::string_view text)
    {
        return Reading{.value = Decimal::parsePlain(text).value(), .text = text, .deviceName = "Scale"};
    }

    // The result, checking that it arrives exactly once before emit returns.
    static OutputSink::Result emit(OutputSink& sink, const DeviceProfile& profile, const Reading& reading)
    {
        int calls = 0;
        OutputSink::Result result;
        // The callback writes to locals by reference, so it is valid only until this function
        // returns; a sink that answers later needs a different helper.
        sink.emit(reading, profile, 1, [&](OutputSink::Result r) {
            ++calls;
            result = std::move(r);
        });
        EXPECT_EQ(calls, 1);
        return result;
    }

    RecordingRunner runner;
    // Declared after runner because it is initialised from it, and members are built in
    // declaration order.
    AppleEventsBridge bridge{runner};
};

TEST_F(AppleEventsBridgeEmit, ValueHasTheTypingDigitsAndTheLocaleSeparator)
{
    setUserLocaleOverride("de_DE");
    struct Case {
        std::optional<TypingOutput> typing;
        std::string value;
    };
    // Two fraction digits pad 12.5 to 12,50; without a digit count the reading keeps its single
    // decimal. The comma comes from the de_DE override.
    const Case cases[] = {
        {TypingOutput{.fractionDigits = 2}, "12,50"},
        {std::nullopt, "12,5"},
        {TypingOutput{}, "12,5"},
        // The typing output's own decimal choice does not apply here.
        {TypingOutput{.decimalSeparator = DecimalOut::dot}, "12,5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // The runner is shared by the cases, so old scripts are dropped before expecting exactly
        // one.
        runner.scripts.clear();
        EXPECT_EQ(emit(bridge, profile(SpreadsheetApp::excel, c.typing), reading("12.5")), std::nullopt);
        ASSERT_EQ(runner.scripts.size(), 1u);
        EXPECT_EQ(runner.scripts[0], AppleEventsBridge::script(SpreadsheetApp::excel, c.value, CellMove::none));
    }
}

TEST_F(AppleEventsBridgeEmit, RunnerFailureIsTheReason)
{
    // The failure text passes through unchanged behind a short app name, which differs from the
    // application name used in the script.
    runner.outcome.failure = "Microsoft Excel got an error: Can\u2019t get active cell.";
    EXPECT_EQ(emit(bridge, profile(SpreadsheetApp::excel, std::nullopt), reading("1")),
              "Excel: Microsoft Excel got an error: Can\u2019t get active cell.");
    runner.outcome.failure = "no table";
    EXPECT_EQ(emit(bridge, profile(SpreadsheetApp::numbers, std::nullopt), reading("1")), "Numbers: no table");
}

TEST_F(AppleEventsBridgeEmit, WithoutSpreadsheetOutputNothingRuns)
{
    DeviceProfile none = profile(SpreadsheetApp::excel, std::nullopt);
    none.output.appleEvents.reset();
    // Here nullopt means that nothing failed, not that a value was delivered.
    EXPECT_EQ(emit(bridge, none, reading("1")), std::nullopt);
    EXPECT_TRUE(runner.scripts.empty());
    EXPECT_EQ(bridge.name(), "Spreadsheet");
}

TEST_F(AppleEventsBridgeEmit, MissingOsascriptIsNeverADelivery)
{
    // An empty folder is the whole search path, so the lookup fails even on a machine that has
    // osascript.
    const test::TempFolder empty("tavro-no-osascript");
    OsaScriptRunner real(OsaScriptRunner::Options{.searchPath = empty.path().string()});
    AppleEventsBridge realBridge(real);
    const auto reason = emit(realBridge, profile(SpreadsheetApp::excel, std::nullopt), reading("1"));
    ASSERT_TRUE(reason.has_value());
    // Searching backwards from position 0 can match only at the start, so this is a prefix check.
    EXPECT_EQ(reason->rfind("Excel: ", 0), 0u) << *reason;
    EXPECT_NE(reason->find("osascript was not found"), std::string::npos) << *reason;
}

} // namespace
} // namespace tavro
