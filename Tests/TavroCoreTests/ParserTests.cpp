#include "TavroCore/Parser.hpp"

#include "ParseResultPrinter.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace tavro {

namespace {

using namespace std::chrono_literals;

const auto at = std::chrono::system_clock::time_point(std::chrono::seconds(1'700'000'000));

Bytes bytes(std::string_view text)
{
    return Bytes(text.begin(), text.end());
}

ParseResult parse(const Parser& parser, std::string_view frame)
{
    return parser.parse(bytes(frame), "Sonde", at);
}

ParseResult noMatch(std::string text)
{
    return ParseResult::NoMatch{std::move(text)};
}

const ParseResult ignored = ParseResult::Ignored{};

// What a reading should hold besides raw, time and device name, which come from the call.
struct Expected {
    std::string text;
    int digits = 0;
    std::optional<Text> unit;
    bool stable = true;
    std::optional<Text> status;
    std::optional<Text> id;
    bool isText = false;
};

ParseResult reading(std::string_view frame, const Expected& e)
{
    return ParseResult::Reading{{
        .value = e.isText ? Decimal() : Decimal::parsePlain(e.text).value(),
        .text = e.text,
        .fractionDigits = e.digits,
        .unit = e.unit,
        .stable = e.stable,
        .status = e.status,
        .id = e.id,
        .raw = bytes(frame),
        .receivedAt = at,
        .deviceName = "Sonde",
        .isText = e.isText,
    }};
}

TEST(ParserNumber, FollowsTheNumberRule)
{
    struct Case {
        std::string value;
        std::optional<std::string> sign;
        std::string separator;
        std::optional<std::string> text; // empty: no number
        int digits = 0;
    };
    const std::string fraction128 = "0." + std::string(127, '0') + "1";
    const std::string fraction129 = "0." + std::string(128, '0') + "1";
    const Case cases[] = {
        {"+0012.50", {}, ".", "12.50", 2},
        {"-0.000", {}, ".", "0.000", 3},
        {".5", {}, ".", "0.5", 1},
        {"5.", {}, ".", "5", 0},
        {"000", {}, ".", "0", 0},
        {"[ -1 234 ]", {}, ".", "-1234", 0},
        {"--5", {}, ".", "5", 0},
        {"-+-5", {}, ".", "5", 0},
        // Grouping separators go, the decimal separator becomes a point.
        {"1,234.5", {}, ".", "1234.5", 1},
        {"1.234,5", {}, ",", "1234.5", 1},
        {"12,5", {}, ".", "125", 0},
        {"12d5", {}, "d", "12.5", 1},
        {"12D5", {}, "d", std::nullopt},
        // An empty separator counts as a point.
        {"1,234.5", {}, "", "1234.5", 1},
        {"12,5", {}, "", "125", 0},
        // The sign group, trimmed, starts the sign; leading signs of the value flip it.
        {"5", "-", ".", "-5", 0},
        {"5", " - ", ".", "-5", 0},
        {"5", "\t-\xC2\xA0", ".", "-5", 0},
        {"5", "+", ".", "5", 0},
        {"5", "--", ".", "5", 0},
        {"-5", "-", ".", "5", 0},
        {"0.0", "-", ".", "0.0", 1},
        // Not a number.
        {"1.2.3", {}, ".", std::nullopt},
        {".", {}, ".", std::nullopt},
        {"-.", {}, ".", std::nullopt},
        {"", {}, ".", std::nullopt},
        {" [ ] ", {}, ".", std::nullopt},
        {"12a", {}, ".", std::nullopt},
        {"1e5", {}, ".", std::nullopt},
        {"\xD9\xA3", {}, ".", std::nullopt}, // ARABIC-INDIC DIGIT THREE
        {"12-", {}, ".", std::nullopt},
        {"1\t2", {}, ".", std::nullopt},
        // Beyond what a decimal holds: 39 significant digits, 129 fraction digits.
        {std::string(38, '9'), {}, ".", std::string(38, '9'), 0},
        {std::string(39, '9'), {}, ".", std::nullopt},
        {fraction128, {}, ".", fraction128, 128},
        {fraction129, {}, ".", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto number = Parser::number(c.value, c.sign, c.separator);
        if (!c.text) {
            EXPECT_FALSE(number) << "«" << c.value << "» gave «" << number->text << "»";
            continue;
        }
        ASSERT_TRUE(number) << "«" << c.value << "»";
        EXPECT_EQ(*number, (Parser::Number{Decimal::parsePlain(*c.text).value(), *c.text, c.digits})) << c.value;
    }
}

TEST(Parser, LineHandlingAndGroups)
{
    struct Case {
        ParseRule rule;
        std::string frame;
        std::optional<Expected> reading; // or else the result below
        std::optional<ParseResult> result;
    };
    const ParseRule digits{.pattern = "(?<value>[0-9.]+)"};
    const ParseRule word{.pattern = "(?<value>\\S+)\\s*(?<unit>\\S*)"};
    const ParseRule all{.pattern = "(?<value>\\d+);(?<unit>[^;]*);(?<status>[^;]*);(?<id>[^;]*)"};
    const ParseRule optional{.pattern = "(?<value>\\d+)(?:;(?<status>\\w*))?(?:;(?<id>\\w*))?"};
    const ParseRule guarded{.pattern = "(?<value>\\d+)",
                            .ignorePattern = "^#",
                            .errorPattern = "(?i)err"};
    const Case cases[] = {
        // Control bytes other than TAB vanish; a blank line is ignored.
        {digits, "\x02  \r\n", {}, ignored},
        {digits, "\x02\x03\x00\r\n", {}, ignored},
        {digits, "\t\xA0 ", {}, ignored},
        {digits, "", {}, ignored},
        // Nothing recognised: the whole line, blanks kept, control bytes gone.
        {digits, "  no value \r\n", {}, noMatch("  no value ")},
        {digits, "\x02 ab\xB5\x7F", {}, noMatch(" ab\xC2\xB5\x7F")},
        // The first match anywhere in the line; the value text as matched.
        {digits, "  12.50 g", Expected{.text = "12.50", .digits = 2}},
        {digits, "a 12 b 34", Expected{.text = "12"}},
        {digits, "1.2.3", {}, noMatch("1.2.3")},
        // An empty unit is absent; units and texts are read as Latin-1.
        {word, "12.5 ", Expected{.text = "12.5", .digits = 1}},
        {word, "12.5 \xB5g\r\n", Expected{.text = "12.5", .digits = 1, .unit = "\xC2\xB5g"}},
        {ParseRule{.pattern = "(?<value>\\d+)\\t(?<unit>\\w+)"}, "5\x02\tkg\r", Expected{.text = "5", .unit = "kg"}},
        // Status and id are trimmed and stay present when empty.
        {all, "7; kg ; S ;\xA0" "A1\t", Expected{.text = "7", .unit = "kg", .status = "S", .id = "A1"}},
        {all, "7;;;", Expected{.text = "7", .status = "", .id = ""}},
        // Groups that took no part in the match are absent.
        {optional, "7", Expected{.text = "7"}},
        {optional, "7;", Expected{.text = "7", .status = ""}},
        {ParseRule{.pattern = "(?<value>\\d+)?x"}, "x", {}, noMatch("x")},
        // Error before ignore, both before the value; the error text is the trimmed line.
        {guarded, " #ERR 42 \r\n", {}, ParseResult::DeviceError{"#ERR 42"}},
        {guarded, "# 42", {}, ignored},
        {guarded, "42", Expected{.text = "42"}},
        // A value that is no number is not recognised.
        {ParseRule{.pattern = "(?<value>\\S+)"}, "12a", {}, noMatch("12a")},
        // Values beyond a decimal's bounds are not recognised either.
        {digits, std::string(40, '1'), {}, noMatch(std::string(40, '1'))},
        // Text values: trimmed, stable whatever the status lists say; blank ones ignored.
        {ParseRule{.pattern = "id=(?<value>.*)$", .stableStatuses = {"S"}, .textValue = true},
         "id=  ABC-123 ", Expected{.text = "ABC-123", .isText = true}},
        {ParseRule{.pattern = "id=(?<value>.*)$", .textValue = true}, "id=  \t", {}, ignored},
        // A sign group: the blanks around it do not matter.
        {ParseRule{.pattern = "(?<sign>[-+ ]*)(?<value>[0-9.]+)"}, " - 1.5", Expected{.text = "-1.5", .digits = 1}},
        // Case-insensitive expressions; status lists still compare case-sensitively.
        {ParseRule{.pattern = "(?<value>\\d+) (?<status>st)", .stableStatuses = {"st"}, .caseInsensitive = true},
         "5 ST", Expected{.text = "5", .stable = false, .status = "ST"}},
        {ParseRule{.pattern = "(?<value>\\d+) (?<status>st)"}, "5 ST", {}, noMatch("5 ST")},
        // Decoder names other than the known one leave the pattern in charge.
        {ParseRule{.pattern = "(?<value>\\d+)", .decoder = "ToledoContinuous"}, "5", Expected{.text = "5"}},
    };
    for (const auto& c : cases) {
        const Parser parser(c.rule);
        const ParseResult expected = c.reading ? reading(c.frame, *c.reading) : *c.result;
        EXPECT_EQ(parse(parser, c.frame), expected) << c.rule.pattern.str() << " on «" << c.frame << "»";
    }
}

TEST(Parser, StatusListsAndMissingUnitDecideStability)
{
    struct Case {
        std::vector<Text> stable;
        std::vector<Text> unstable;
        bool unstableWhenUnitMissing;
        std::string line;
        bool expected;
    };
    const Case cases[] = {
        // A stable list decides alone; a missing status is the empty text.
        {{"S"}, {}, false, "5", false},
        {{"S"}, {}, false, "5 s=S", true},
        {{"S"}, {}, false, "5 s=s", false},
        {{"S"}, {"S"}, false, "5 s=S", true},
        {{"S"}, {"D"}, false, "5 s=X", false},
        {{""}, {}, false, "5", true},
        // Otherwise the unstable list.
        {{}, {"D"}, false, "5", true},
        {{}, {"D"}, false, "5 s=D", false},
        {{}, {"D"}, false, "5 s=X", true},
        {{}, {""}, false, "5 s=", false},
        {{}, {}, false, "5 s=D", true},
        // A missing or empty unit overrides everything.
        {{}, {}, true, "5", false},
        {{}, {}, true, "5 u=", false},
        {{}, {}, true, "5 u=kg", true},
        {{"S"}, {}, true, "5 s=S", false},
        {{"S"}, {}, true, "5 s=S u=kg", true},
    };
    for (const auto& c : cases) {
        const Parser parser(ParseRule{.pattern = "(?<value>\\d+)(?: s=(?<status>\\w*))?(?: u=(?<unit>\\w*))?",
                                      .stableStatuses = c.stable,
                                      .unstableStatuses = c.unstable,
                                      .unstableWhenUnitMissing = c.unstableWhenUnitMissing});
        const auto result = parse(parser, c.line);
        ASSERT_TRUE(result.reading()) << c.line;
        EXPECT_EQ(result.reading()->stable, c.expected) << "«" << c.line << "»";
    }
}

TEST(Parser, CompileErrors)
{
    struct Case {
        std::string pattern;
        std::optional<std::string> error;
        bool compiled;
        ParseResult onDigits;
    };
    const Case cases[] = {
        {"(?<value>\\d+)", std::nullopt, true, reading("42", {.text = "42"})},
        {"(?<value>\\d+", "Regex: U_REGEX_MISMATCHED_PAREN (position 12)", false, noMatch("42")},
        {"(?<value>\\d)\n(", "Regex: U_REGEX_MISMATCHED_PAREN (line 2, position 1)", false, noMatch("42")},
        {"a{2,1}", "Regex: U_REGEX_MAX_LT_MIN (position 6)", false, noMatch("42")},
        // Without a value group the expression is kept, and what it matches is not recognised.
        {"(?<v>\\d+)", "Regex braucht eine Gruppe (?<value>...)", true, noMatch("42")},
        {"(?<VALUE>\\d+)", "Regex braucht eine Gruppe (?<value>...)", true, noMatch("42")},
        {"", "Regex braucht eine Gruppe (?<value>...)", true, noMatch("42")},
    };
    for (const auto& c : cases) {
        const Parser parser(ParseRule{.pattern = c.pattern});
        EXPECT_EQ(parser.compileError(), c.error) << c.pattern;
        EXPECT_EQ(parser.hasRegex(), c.compiled) << c.pattern;
        EXPECT_EQ(parse(parser, "42"), c.onDigits) << c.pattern;
        EXPECT_EQ(parse(parser, " \r\n"), ignored) << c.pattern;
    }

    // Broken ignore and error expressions are left out without a word.
    const Parser parser(ParseRule{.pattern = "(?<value>\\d+)", .ignorePattern = "[", .errorPattern = "(?<"});
    EXPECT_FALSE(parser.compileError());
    EXPECT_FALSE(parser.hasIgnore());
    EXPECT_FALSE(parser.hasError());
    EXPECT_EQ(parse(parser, "[ 42"), reading("[ 42", {.text = "42"}));
}

TEST(Parser, ScaleDecoderTakesThePatternsPlace)
{
    const ParseRule rule{.pattern = "(", .ignorePattern = "^I", .errorPattern = "^E", .decoder = "toledoContinuous"};
    const Parser parser(rule);
    // The frame as received goes to the decoder, STX included.
    const std::string frame = "\x02" "5! 001234000000\r";
    const auto result = parse(parser, frame);
    ASSERT_TRUE(result.reading());
    EXPECT_EQ(result.reading()->text.str(), "1.234");
    EXPECT_EQ(result.reading()->raw, bytes(frame));
    EXPECT_EQ(result.reading()->deviceName.str(), "Sonde");
    // Blank lines, error and ignore expressions come first.
    EXPECT_EQ(parse(parser, "\x02\r"), ignored);
    EXPECT_EQ(parse(parser, "E 5! 001234000000"), ParseResult(ParseResult::DeviceError{"E 5! 001234000000"}));
    EXPECT_EQ(parse(parser, "I 5! 001234000000"), ignored);
}

TEST(Parser, RunawayPatternEndsAsNoMatch)
{
    // Catastrophic backtracking: without a budget this would run for ages.
    const std::string line(40, 'a');
    const Parser main(ParseRule{.pattern = "(?<value>(a+)+b)"}, 10ms);
    EXPECT_EQ(parse(main, line), noMatch(line));
    const Parser error(ParseRule{.pattern = "(?<value>a+)", .errorPattern = "(a+)+b"}, 10ms);
    EXPECT_EQ(parse(error, line), noMatch(line));
    const Parser ignore(ParseRule{.pattern = "(?<value>a+)", .ignorePattern = "(a+)+b"}, 10ms);
    EXPECT_EQ(parse(ignore, line), noMatch(line));
    // The budget is per frame, so the next line is matched normally.
    EXPECT_EQ(parse(ignore, "aab"), ignored);
}

TEST(Parser, DefaultBudgetEndsAFrameOfRunawayPatternsWithinAFractionOfASecond)
{
    // Each of these would search for seconds; many groups make every backtracking step dear.
    const std::string groups = "(?:(a)(a)(a)(a)(a)(a)(a)(a)(a)(a)(a)(a)(a)(a)(a)(a)|a)+";
    const Parser parser(ParseRule{.pattern = "(?<value>" + groups + "b)",
                                  .ignorePattern = Text(groups + "c"),
                                  .errorPattern = Text(groups + "d"),
                                  .textValue = true});
    const std::string line(200, 'a');
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(parse(parser, line), noMatch(line));
    EXPECT_LT(std::chrono::steady_clock::now() - started, 2s) << "250 ms, with room for a slow machine";
    EXPECT_EQ(parse(parser, "aab").reading()->text.str(), "aab");
}

TEST(Parser, CopiesParseConcurrentlyAndOutliveTheOriginal)
{
    std::vector<Parser> copies;
    {
        const Parser original(ParseRule{.pattern = "(?<value>\\d+) (?<unit>\\w+)"});
        copies.assign(4, original);
    }
    std::vector<int> recognised(copies.size());
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < copies.size(); ++i) {
        threads.emplace_back([&, i] {
            for (int n = 0; n < 200; ++n) {
                const auto line = std::to_string(n) + " g";
                const auto result = parse(copies[i], line);
                recognised[i] += result.reading() && result.reading()->text.str() == std::to_string(n);
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    for (const int count : recognised) {
        EXPECT_EQ(count, 200);
    }
}

TEST(ParseResult, EqualityAndHashFollowCaseAndPayload)
{
    const ParseResult results[] = {
        reading("5", {.text = "5"}),
        reading("5", {.text = "5", .unit = "g"}),
        ParseResult::DeviceError{"x"},
        ParseResult::NoMatch{"x"},
        ParseResult::NoMatch{"y"},
        ignored,
    };
    for (std::size_t i = 0; i < std::size(results); ++i) {
        for (std::size_t j = 0; j < std::size(results); ++j) {
            EXPECT_EQ(results[i] == results[j], i == j) << i << " " << j;
        }
        const ParseResult copy = results[i];
        EXPECT_EQ(Hash{}(copy), Hash{}(results[i]));
    }
    EXPECT_NE(Hash{}(results[2]), Hash{}(results[3])) << "the case is hashed before the payload";
}

} // namespace
} // namespace tavro
