/*
 * Pins down how JSON text becomes a JsonValue and how a JsonValue becomes text again. Good input
 * goes through readJson and the decoded strings and number spellings are compared; for bad input
 * the tests catch JsonSyntaxError and check its line, column and detail. Output of writeJson and
 * appendJsonString is compared byte for byte, which fixes indentation, key order and escapes. The
 * two directions meet where written text is read back and must give an equal value and then the
 * same text.
 */
#include "TavroCore/JsonReader.hpp"
#include "TavroCore/JsonWriter.hpp"
#include "TavroCore/Utf8.hpp"

#include "Support/CommaLocale.hpp"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace tavro {
namespace {

// The literal is appended to whatever the target already holds, so an empty string is passed in to
// get the literal alone, quotes included.
std::string written(std::string_view text)
{
    std::string out;
    appendJsonString(out, text);
    return out;
}

TEST(JsonReader, NumbersKeepTheirOwnDigits)
{
    struct Case {
        const char* text;
        const char* kept;
    };
    // Numbers keep their spelling because a trip through a double would lose it: 1.50 would come
    // back as 1.5, and the 30-digit integer would be rounded. The rows around the 64-bit limits
    // check that integers too large for a signed or unsigned 64-bit type keep their digits as
    // well.
    const Case cases[] = {
        {"0", "0"},
        {"-0", "0"}, // the parser hands integers over as values; the sign of zero is lost
        {"1.50", "1.50"},
        {"0.1", "0.1"},
        {"1.0", "1.0"},
        {"1e2", "1e2"},
        {"1E+2", "1E+2"},
        {"-12.500e-3", "-12.500e-3"},
        {"-9223372036854775808", "-9223372036854775808"},
        {"-9223372036854775809", "-9223372036854775809"},
        {"18446744073709551615", "18446744073709551615"},
        {"123456789012345678901234567890", "123456789012345678901234567890"},
    };
    for (const auto& c : cases) {
        const auto value = readJson(std::string("[") + c.text + "]");
        const auto* number = value.array()->at(0).number();
        // A null pointer means that the element was not read as a number. The test stops here
        // because the next lines dereference it.
        ASSERT_TRUE(number) << c.text;
        EXPECT_EQ(number->text(), c.kept);
        // An array element goes on its own line, indented by two blanks, so 1.50 is written as a
        // bracket, a line with 1.50, a closing bracket and a final newline.
        EXPECT_EQ(writeJson(value), std::string("[\n  ") + c.kept + "\n]\n");
    }
}

TEST(JsonReader, NumbersKeepAPointUnderACommaLocale)
{
    // Must stay in scope while readJson runs below, since C functions such as strtod take their
    // decimal point from the current locale.
    test::CommaLocale locale;
    // Without a comma as the decimal point the checks below would pass and prove nothing, so a
    // system that lacks the locale fails here.
    ASSERT_STREQ(std::localeconv()->decimal_point, ",")
        << "needs a German locale or localedef with the locales package";

    const auto value = readJson(R"({"minValue": 1.5, "maxValue": -0.25e1, "count": 3})");
    EXPECT_EQ(value.find("minValue")->number()->text(), "1.5");
    EXPECT_EQ(value.find("maxValue")->number()->text(), "-0.25e1");
    EXPECT_EQ(value.find("count")->number()->text(), "3");
}

TEST(JsonReader, StringsDecodeEveryEscape)
{
    const auto value = readJson(R"(["a\"b\\c\/d", "\b\f\n\r\t", "\u00e9\ud83d\ude00", "\u0000", "ü€"])");
    const auto& strings = *value.array();
    EXPECT_EQ(*strings[0].string(), "a\"b\\c/d");
    EXPECT_EQ(*strings[1].string(), "\b\f\n\r\t");
    EXPECT_EQ(*strings[2].string(), "\xC3\xA9\xF0\x9F\x98\x80");
    // Built with an explicit length, because a plain literal would be cut at its first NUL and
    // compare as an empty string.
    EXPECT_EQ(*strings[3].string(), std::string(1, '\0'));
    EXPECT_EQ(*strings[4].string(), "\xC3\xBC\xE2\x82\xAC");
}

TEST(JsonReader, KeepsTheLastOfARepeatedKeyAndSkipsAByteOrderMark)
{
    EXPECT_EQ(readJson("\xEF\xBB\xBF{\"k\": 1, \"k\": \"two\"}"), JsonValue(JsonValue::Object{{"k", "two"}}));
}

TEST(JsonReader, MalformedTextFailsWithItsPosition)
{
    struct Case {
        std::string text;
        std::size_t line;
        std::size_t column;
        const char* detailPart;
    };
    const Case cases[] = {
        {"", 1, 1, "unexpected end of input"},
        {"   ", 1, 4, "unexpected end of input"},
        {"{", 1, 2, "unexpected end of input"},
        {"[1,]", 1, 4, "unexpected ']'"},
        {"{\"a\" 1}", 1, 6, "expected ':'"},
        {"{'a': 1}", 1, 2, "invalid literal"},
        {"tru", 1, 4, "invalid literal"},
        {"01", 1, 2, "expected end of input"},
        {"1.", 1, 3, "expected digit after '.'"},
        {"[1] x", 1, 5, "expected end of input"},
        {"\"abc", 1, 5, "missing closing quote"},
        {"\"a\x01\"", 1, 3, "control character U+0001"},
        {"\"\xFF\"", 1, 2, "ill-formed UTF-8"},
        {"\"\\ud800\"", 1, 8, "surrogate"},
        {"[1e400]", 1, 6, "number overflow"},
        {"{\n  \"a\": [1,\n  2,,]}", 3, 5, "unexpected ','"},
    };
    for (const auto& c : cases) {
        try {
            readJson(c.text);
            // Records the failure and goes on, so one text that is wrongly accepted does not hide
            // the results of later rows.
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const JsonSyntaxError& error) {
            EXPECT_EQ(error.line(), c.line) << c.text;
            EXPECT_EQ(error.column(), c.column) << c.text;
            EXPECT_NE(error.detail().find(c.detailPart), std::string::npos) << error.what();
            // Fixes the layout of the whole message, which has to agree with the separate line,
            // column and detail accessors.
            EXPECT_EQ(std::string(error.what()),
                      "invalid JSON at line " + std::to_string(c.line) + ", column " + std::to_string(c.column) + ": "
                          + error.detail());
        }
    }
}

TEST(JsonReader, ErrorTextStaysShortAndValidUtf8)
{
    // The bad byte comes after 5000 good ones, so a message that quoted the entire token would be
    // far over the limit checked below.
    const std::string longToken = "\"" + std::string(5000, 'x') + "\xFF\"";
    try {
        readJson(longToken);
        FAIL();
    } catch (const JsonSyntaxError& error) {
        EXPECT_LT(std::string(error.what()).size(), 300u);
    }
    try {
        readJson("[\"\xFF\"]");
        FAIL();
    } catch (const JsonSyntaxError& error) {
        const std::string what = error.what();
        // Repair leaves well-formed text as it is, so an unchanged result shows that the message
        // was already valid UTF-8.
        EXPECT_EQ(repairedUtf8(what), what) << "the bad byte is shown as U+FFFD";
    }
}

TEST(JsonReader, NestingIsBounded)
{
    // Builds text with the given number of nested containers. Arrays can be empty at the centre,
    // but an object key needs a value, so objects end in 1: depth 2 gives {"k":{"k":1}}.
    const auto nested = [](std::size_t depth, char open, char close, std::string_view inner = "") {
        std::string text;
        for (std::size_t i = 0; i < depth; ++i) {
            text += open;
            if (open == '{') {
                text += "\"k\":";
            }
        }
        text += inner.empty() ? std::string_view(open == '{' ? "1" : "") : inner;
        text += std::string(depth, close);
        return text;
    };
    EXPECT_NO_THROW(readJson(nested(jsonMaxDepth, '[', ']')));
    EXPECT_NO_THROW(readJson(nested(jsonMaxDepth, '{', '}')));

    struct Case {
        std::string text;
        std::size_t column;
    };
    // The expected column is that of the first bracket beyond the limit. Every object level takes
    // five characters, so with 128 levels the next brace stands at 128 * 5 + 1 = 641. In the third
    // row the prefix is seven characters long and its outer bracket uses up one level, so the last
    // of the 128 inner brackets is one too many, at column 135. The million brackets are refused
    // at column 129, just like one level too many.
    const Case tooDeep[] = {
        {nested(jsonMaxDepth + 1, '[', ']'), jsonMaxDepth + 1},
        {nested(jsonMaxDepth + 1, '{', '}'), jsonMaxDepth * 5 + 1},
        // Brackets inside strings do not count.
        {"[\"[[[\"," + nested(jsonMaxDepth, '[', ']') + "]", 7 + jsonMaxDepth},
        {nested(1'000'000, '[', ']'), jsonMaxDepth + 1},
    };
    for (const auto& c : tooDeep) {
        try {
            readJson(c.text);
            ADD_FAILURE() << "accepted depth " << c.text.size();
        } catch (const JsonSyntaxError& error) {
            EXPECT_EQ(error.line(), 1u);
            EXPECT_EQ(error.column(), c.column);
            EXPECT_EQ(error.detail(), "containers nested deeper than 128 levels");
        }
    }
    // The second argument replaces the default limit: three levels do not fit into two.
    EXPECT_THROW(readJson("[[[1]]]", 2), JsonSyntaxError);
}

TEST(JsonWriter, PrettyPrintsWithKeysInByteOrderAtEveryLevel)
{
    // Keys are given out of order on purpose. Byte order puts B (0x42) before a (0x61), and é last
    // because its first byte is 0xC3; the nested object is sorted too. Empty containers stay on
    // one line, and -0.50e+3 keeps its spelling.
    const JsonValue value = JsonValue::Object{
        {"b", JsonValue::Array{JsonNumber::of(1), JsonValue::Object{{"z", true}, {"a", nullptr}}, JsonValue::Array{}}},
        {"\xC3\xA9", "e acute"},
        {"a", JsonValue::Object{}},
        {"B", false},
        {"n", *JsonNumber::fromText("-0.50e+3")},
    };
    EXPECT_EQ(writeJson(value), "{\n"
                                "  \"B\": false,\n"
                                "  \"a\": {},\n"
                                "  \"b\": [\n"
                                "    1,\n"
                                "    {\n"
                                "      \"a\": null,\n"
                                "      \"z\": true\n"
                                "    },\n"
                                "    []\n"
                                "  ],\n"
                                "  \"n\": -0.50e+3,\n"
                                "  \"\xC3\xA9\": \"e acute\"\n"
                                "}\n");
    EXPECT_EQ(writeJson(JsonValue("x")), "\"x\"\n");
}

TEST(JsonWriter, EscapesOnlyWhatMustBeEscapedAndRepairsBadUtf8)
{
    struct Case {
        std::string text;
        const char* literal;
    };
    // A slash stays as it is, while DEL and the controls U+0080 to U+009F are escaped; U+00A0 is
    // the first character after them to pass through. Ill-formed input costs one U+FFFD per bad
    // byte in these rows, so the three bytes of the encoded surrogate give three. The literal is
    // split after \xFF because the b that follows would be read as another hex digit.
    const Case cases[] = {
        {"plain / text", "\"plain / text\""},
        {"say \"hi\" \\ bye", R"("say \"hi\" \\ bye")"},
        {"\b\f\n\r\t", R"("\b\f\n\r\t")"},
        {std::string("\0\x01\x1F", 3), R"("\u0000\u0001\u001f")"},
        {"\x7F\xC2\x80\xC2\x9F", R"("\u007f\u0080\u009f")"},
        {"\xC2\xA0\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "\"\xC2\xA0\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\""},
        {"a\xFF" "b", "\"a\xEF\xBF\xBD" "b\""},
        {"\xC3", "\"\xEF\xBF\xBD\""},
        {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""}, // an encoded surrogate
        {"\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},                 // an overlong '/'
    };
    for (const auto& c : cases) {
        EXPECT_EQ(written(c.text), c.literal);
    }
}

TEST(JsonWriter, WhatItWritesReadsBackEqual)
{
    // Holds the 128 characters from NUL to DEL and serves as both key and value, so escaping is
    // exercised in both places.
    std::string everyByteBelowDel;
    for (int c = 0; c < 0x80; ++c) {
        everyByteBelowDel += static_cast<char>(c);
    }
    // The smallest 64-bit integer is written as a subtraction, because 9223372036854775808 without
    // its sign does not fit into long long.
    const JsonValue value = JsonValue::Object{
        {everyByteBelowDel, JsonValue::Array{everyByteBelowDel, nullptr, true, false}},
        {"numbers", JsonValue::Array{JsonNumber::of(-9223372036854775807LL - 1), *JsonNumber::fromText("1.50"),
                                     *JsonNumber::fromText("1E-7")}},
        {"nested", JsonValue::Object{{"deeper", JsonValue::Object{{"x", "\xE2\x82\xAC"}}}}},
    };
    const auto text = writeJson(value);
    EXPECT_EQ(readJson(text), value);
    // Stricter than comparing values: number spellings such as 1.50 and 1E-7 and the layout must
    // also come out the same a second time.
    EXPECT_EQ(writeJson(readJson(text)), text);
}

TEST(JsonNumber, AcceptsExactlyTheJsonGrammar)
{
    for (const char* good : {"0", "-0", "7", "-12", "0.5", "1e5", "1E-5", "1.25e+10", "10"}) {
        EXPECT_TRUE(JsonNumber::fromText(good)) << good;
    }
    for (const char* bad : {"", "-", "+1", "01", "1.", ".5", "1e", "1e+", "0x10", " 1", "1 ", "NaN", "1,5"}) {
        EXPECT_FALSE(JsonNumber::fromText(bad)) << bad;
    }
    // The largest unsigned 32-bit value must not turn into -1 through a signed conversion.
    EXPECT_EQ(JsonNumber::of(std::uint32_t{4294967295u}).text(), "4294967295");
}

} // namespace
} // namespace tavro
