/*
 * Checks the text side of the simulator: cutting received bytes into commands, encoding reply
 * lines, upper-casing, and turning a mode and interval into a print period. SimCommands::take
 * works on the caller's buffer, removing what it consumed and leaving an unfinished command there
 * for the bytes still to come. Strings in the program are UTF-8 while the line carries Latin-1, so
 * both directions convert.
 */
#include "TavroSimKit/SimCommands.hpp"
#include "TavroSimKit/SimOptions.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tavro {
namespace {

using namespace std::chrono_literals;

Bytes bytes(std::string_view text)
{
    return Bytes(text.begin(), text.end());
}

TEST(SimCommandsTests, CutsReceivedBytesIntoCommands)
{
    struct Case {
        std::string received;
        bool singleChar;
        std::vector<std::string> commands;
        std::string left;
    };
    // In line mode CR or LF ends a command and empty lines give none. ESC at the start of a
    // command takes one more byte and needs no terminator, so ESC P ESC T splits in two, while in
    // X ESC P it is ordinary text. In single-character mode ESC is a command by itself and line
    // ends are dropped.
    const Case cases[] = {
        {"SI\r\n", false, {"SI"}, ""},
        {"SI\r", false, {"SI"}, ""},
        {"SI", false, {}, "SI"},
        {"\n\r\n", false, {}, ""},
        {"S\rSI\nZ", false, {"S", "SI"}, "Z"},
        {"\x1BP\r\n", false, {"\x1BP"}, ""},
        {"\x1BP\x1BT\r\nSI\r\n", false, {"\x1BP", "\x1BT", "SI"}, ""},
        {"\x1B", false, {}, "\x1B"},
        {"X\x1BP\r", false, {"X\x1BP"}, ""},
        {"SI\r\x1BP", false, {"SI"}, "\x1BP"},
        {"\x1BP\r\nS", false, {"\x1BP"}, "S"},
        {"1\r\n", true, {"1"}, ""},
        {"ws", true, {"w", "s"}, ""},
        {"w\x1BP\r", true, {"w", "\x1B", "P"}, ""},
        // Commands are Latin-1 text: the byte 0xB0 is the degree sign.
        {"\xB0\r", false, {"\u00B0"}, ""},
        {"\xE9", true, {"\u00E9"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "received «" << c.received << "»");
        auto inbuf = bytes(c.received);
        EXPECT_EQ(SimCommands::take(inbuf, c.singleChar), c.commands);
        EXPECT_EQ(inbuf, bytes(c.left));
    }
}

TEST(SimCommandsTests, EscapeWaitsForItsSecondByte)
{
    auto inbuf = bytes("\x1B");
    EXPECT_TRUE(SimCommands::take(inbuf, false).empty());
    inbuf.push_back('P');
    EXPECT_EQ(SimCommands::take(inbuf, false), std::vector<std::string>{"\x1BP"});
    EXPECT_TRUE(inbuf.empty());
}

TEST(SimCommandsTests, LinesGoOutAsLatin1)
{
    struct Case {
        std::string line;
        std::string sent;
    };
    // A character up to U+00FF becomes one byte, and a higher one a single '?', however many UTF-8
    // bytes it took. A byte that is not valid UTF-8 also becomes '?'. The split literals keep C
    // and b from being read as further hex digits.
    const Case cases[] = {
        {"25.0 \u00B0C ATC", "25.0 \xB0"
                             "C ATC"},
        {"\u00FF\u00A0", "\xFF\xA0"},
        {"5 \u20AC", "5 ?"},
        {"\U0001F600!", "?!"},
        {"a\xFF" "b", "a?b"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SimCommands::encodeLine(c.line), bytes(c.sent)) << c.line;
    }
}

TEST(SimCommandsTests, UpperCasingTouchesOnlyAsciiLetters)
{
    EXPECT_EQ(SimCommands::upperCased("si?z\x1Bp"), "SI?Z\x1BP");
    EXPECT_EQ(SimCommands::upperCased("\u00E9"), "\u00E9");
}

TEST(SimOptionsTests, PrintPeriodHasALowerBoundPerMode)
{
    struct Case {
        SimMode mode;
        std::int64_t intervalMs;
        std::optional<std::chrono::milliseconds> period;
    };
    // Short intervals are raised to 200 ms for autoprint and 50 ms for continuous, so -5 gives 50
    // ms.
    const Case cases[] = {
        {SimMode::respond, 1000, std::nullopt},
        {SimMode::respond, 10, std::nullopt},
        {SimMode::autoprint, 100, 200ms},
        {SimMode::autoprint, 200, 200ms},
        {SimMode::autoprint, 1500, 1500ms},
        {SimMode::continuous, 10, 50ms},
        {SimMode::continuous, 50, 50ms},
        {SimMode::continuous, 1000, 1000ms},
        {SimMode::continuous, -5, 50ms},
    };
    for (const auto& c : cases) {
        const SimOptions options{.mode = c.mode, .intervalMs = c.intervalMs};
        EXPECT_EQ(options.printPeriod(), c.period) << rawValue(c.mode) << " " << c.intervalMs;
    }
}

TEST(SimOptionsTests, ModesAndDefaults)
{
    EXPECT_EQ(allCases<SimMode>(), (std::array{SimMode::respond, SimMode::autoprint, SimMode::continuous}));
    EXPECT_EQ(fromRawValue<SimMode>("continuous"), SimMode::continuous);
    EXPECT_EQ(fromRawValue<SimMode>("Continuous"), std::nullopt);
    // The positional values tie this check to the field order as well as to the defaults.
    EXPECT_EQ(SimOptions{}, (SimOptions{SimMode::respond, 1000, "g", 2, 0}));
}

} // namespace
} // namespace tavro
