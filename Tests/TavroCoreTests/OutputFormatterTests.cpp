#include "TavroCore/OutputFormatter.hpp"
#include "TavroCore/OutputTemplate.hpp"

#include "TavroPlatform/UserLocale.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <limits>
#include <ostream>

namespace tavro {

// Readable failures: «text» or [key].
static void PrintTo(const OutputToken& token, std::ostream* out)
{
    // GoogleTest finds this function through the namespace of OutputToken. It therefore stands
    // outside the unnamed namespace, which that search does not look into.
    if (const auto* piece = token.text()) {
        *out << "\u00AB" << piece->text.str() << "\u00BB";
    } else if (const auto* key = token.key()) {
        *out << "[" << rawValue(key->key) << "]";
    }
}

namespace {

using namespace std::chrono_literals;
using OutputFormatter::render;
using Tokens = std::vector<OutputToken>;

OutputToken text(std::string value)
{
    return OutputToken::Text{std::move(value)};
}

OutputToken key(SpecialKey value)
{
    return OutputToken::Key{value};
}

// Keeps the text as given next to the parsed value, because without a digit count the text is what
// gets written. Unit, status and id stay unset.
Reading numeric(std::string_view text)
{
    return Reading{.value = Decimal::parsePlain(text).value(), .text = text, .stable = true};
}

// 2024-03-05T14:07:09Z
const auto march5 = std::chrono::system_clock::time_point(1709647629s);

TEST(OutputFormatterValue, RoundingSeparatorsAndDigitsOutOfRange)
{
    struct Case {
        std::string text;
        std::optional<std::int64_t> digits;
        std::string separator;
        std::string expected;
    };
    const auto max = std::numeric_limits<std::int64_t>::max();
    const auto min = std::numeric_limits<std::int64_t>::min();
    // With a digit count the value is rounded and padded: 999.996 at 2 digits carries over to
    // 1000.00. Without one the device's text is used and its point replaced. The limit of 38
    // digits turns 1.5 into 1.5 followed by 37 zeros, and negative counts act as 0, so 12.5 gives
    // 13. In the last row 39 decimals are cut to 38, and the dropped 5 raises the digit before it
    // to 6.
    const Case cases[] = {
        {"1234.5", 2, ",", "1234,50"},
        {"1234.5", std::nullopt, ",", "1234,5"},
        {"12.50", std::nullopt, ".", "12.50"},
        {"12.5", 3, ".", "12.500"},
        {"12.5", 0, ".", "13"},
        // Halves away from zero, on both sides.
        {"0.5", 0, ".", "1"},
        {"-0.5", 0, ".", "-1"},
        {"2.345", 2, ".", "2.35"},
        {"-2.345", 2, ".", "-2.35"},
        {"-2.344", 2, ".", "-2.34"},
        // A negative value that rounds to zero loses its sign.
        {"-0.004", 2, ".", "0.00"},
        {"-0.4", 0, ",", "0"},
        {"-0.005", 2, ".", "-0.01"},
        {"999.996", 2, ".", "1000.00"},
        // The device's own text is passed on, sign included.
        {"-12.5", std::nullopt, ",", "-12,5"},
        // A multi-byte separator replaces each point.
        {"1.5", 1, "\u066B", "1\u066B5"},
        // Stored digits can be any integer: clamped to 0...38, nothing huge is built.
        {"1.5", max, ".", "1.5" + std::string(37, '0')},
        {"1.5", 1'000'000'000'000'000'000, ".", "1.5" + std::string(37, '0')},
        {"12.5", -3, ".", "13"},
        {"12.5", min, ".", "13"},
        // 38 significant digits padded past what a decimal can hold.
        {std::string(38, '9'), 38, ".", std::string(38, '9') + "." + std::string(38, '0')},
        {"0.0" + std::string(38, '5'), 38, ".", "0.0" + std::string(36, '5') + "6"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text + " digits " + (c.digits ? std::to_string(*c.digits) : "none"));
        EXPECT_EQ(OutputFormatter::value(numeric(c.text), c.digits, c.separator), c.expected);
    }
}

TEST(OutputFormatterValue, TextReadingIsNeverRoundedOrReplaced)
{
    // The text contains a point on purpose: handled as a number, it would come out as A,B.
    const Reading reading{.text = "A.B", .stable = true, .isText = true};
    EXPECT_EQ(OutputFormatter::value(reading, 2, ","), "A.B");
    EXPECT_EQ(OutputFormatter::value(reading, std::nullopt, ","), "A.B");
}

TEST(OutputFormatterPlain, PadsWithAtLeastOneIntegerDigit)
{
    struct Case {
        std::string text;
        std::int64_t digits;
        std::string expected;
    };
    // The last row shows that a zero loses its sign here as well; the first two show padding of
    // values that have no decimals of their own.
    const Case cases[] = {
        {"0", 2, "0.00"}, {"-3", 1, "-3.0"}, {"0.05", 2, "0.05"}, {"1500", 0, "1500"}, {"-0.00", 0, "0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(OutputFormatter::plain(*Decimal::parsePlain(c.text), c.digits), c.expected) << c.text;
    }
}

TEST(OutputFormatterRender, TemplatesBecomeTokens)
{
    // The raw bytes are a start byte, 1, 2, a tab, A, carriage return and line feed. The {raw} row
    // expects 12A, so control characters are left out.
    const Reading reading{.value = *Decimal::parsePlain("12.5"),
                          .text = "12.5",
                          .fractionDigits = 1,
                          .unit = Text("g"),
                          .stable = true,
                          .status = Text("ST"),
                          .id = Text("7"),
                          .raw = {0x02, 0x31, 0x32, 0x09, 0x41, 0x0D, 0x0A},
                          .deviceName = "Scale"};
    struct Case {
        std::string template_;
        Tokens expected;
    };
    using enum SpecialKey;
    // Neighbouring pieces of text join into one token, which is why {value}{unit} gives the single
    // text 12.5g; keys split the text. A backslash followed by t in the template is a key, whereas
    // a real tab character remains text. With two backslashes and a t, the first backslash is
    // literal and the second forms the tab key with the t.
    const Case cases[] = {
        {"{value}{enter}", {text("12.5"), key(enter)}},
        {"{value}{unit}", {text("12.5g")}},
        {"A\\tB\\nC", {text("A"), key(tab), text("B"), key(return_), text("C")}},
        {"A\tB\nC", {text("A\tB\nC")}},
        {"{TAB}{Tab}", {key(tab), key(tab)}},
        {"{VALUE} {Unit}", {text("12.5 g")}},
        {"{return}{space}{esc}{up}{down}{left}{right}", {key(return_), key(space), key(esc), key(up), key(down),
                                                          key(left), key(right)}},
        {"", {}},
        // Unknown or unclosed braces are literal, and the text after "{" is judged afresh.
        {"{x}", {text("{x}")}},
        {"{value", {text("{value")}},
        {"a{b{value}", {text("a{b12.5")}},
        {"{{value}}", {text("{12.5}")}},
        {"{}", {text("{}")}},
        {"{ value }", {text("{ value }")}},
        {std::string(40, '{') + "{tab}", {text(std::string(40, '{')), key(tab)}},
        // Backslashes: only \t and \n are keys; a backslash does not escape "{".
        {"\\x", {text("\\x")}},
        {"\\\\", {text("\\\\")}},
        {"\\\\t", {text("\\"), key(tab)}},
        {"\\{tab}", {text("\\"), key(tab)}},
        {"a\\", {text("a\\")}},
        // User-perceived characters: a combining mark joins the character before it.
        {"e\u0301{tab}", {text("e\u0301"), key(tab)}},
        {"\\t\u0301", {text("\\t\u0301")}},
        {"{\u0301tab}", {text("{\u0301tab}")}},
        // The other placeholders.
        {"{device}/{status}/{id}/{n}", {text("Scale/ST/7/3")}},
        {"{raw}", {text("12A")}},
        {"{iso}", {text("2024-03-05T14:07:09Z")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.template_);
        // The added 999 ms must not show: {iso} ends in whole seconds and is cut, not rounded, to
        // 09.
        EXPECT_EQ(render(c.template_, reading, std::nullopt, DecimalOut::dot, 3, march5 + 999ms), c.expected);
    }
}

TEST(OutputFormatterRender, EmptyPlaceholdersAddNoToken)
{
    const Reading reading = numeric("12.5");
    // Expects an empty list, since a token with empty text would be a different result.
    EXPECT_EQ(render("{unit}", reading, std::nullopt, DecimalOut::dot, 0, march5), Tokens{});
    EXPECT_EQ(render("{value}{unit}{status}{id}", reading, std::nullopt, DecimalOut::dot, 0, march5),
              Tokens{text("12.5")});
}

TEST(OutputFormatterRender, ValueFollowsDigitsAndDecimalChoice)
{
    struct Case {
        std::optional<std::int64_t> digits;
        DecimalOut decimal;
        std::optional<std::string> locale;
        std::string expected;
    };
    // A fixed comma or dot wins over the locale, so comma with en_US still gives 1234,50. The
    // system choice asks the user locale.
    const Case cases[] = {
        {2, DecimalOut::comma, "en_US", "1234,50"},
        {std::nullopt, DecimalOut::comma, std::nullopt, "1234,5"},
        {0, DecimalOut::dot, "de_DE", "1235"},
        {1, DecimalOut::system, "de_DE", "1234,5"},
        {1, DecimalOut::system, "en_US", "1234.5"},
        {1, DecimalOut::system, "C", "1234.5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale.value_or("none"));
        setUserLocaleOverride(c.locale);
        EXPECT_EQ(render("{value}", numeric("1234.5"), c.digits, c.decimal, 0, march5), Tokens{text(c.expected)});
    }
    // The override outlives this test, so it is cleared for the tests that follow. The loop uses
    // EXPECT and not ASSERT, so a failed row cannot skip this line.
    setUserLocaleOverride(std::nullopt);
}

// Sets TZ for one test and puts the old value back.
class TimeZoneScope {
public:
    explicit TimeZoneScope(const char* zone)
    {
        if (const char* old = std::getenv("TZ")) {
            // Copies the text, because the pointer from getenv may no longer be valid after
            // setenv. If TZ was not set, old_ stays empty and the destructor removes the variable
            // again.
            old_ = old;
        }
        setenv("TZ", zone, 1);
        // Makes the C library take over the new TZ; the variable alone need not affect conversions
        // such as localtime_r.
        tzset();
    }
    // Runs when an assertion leaves the test early, too. It also clears the locale override, which
    // the test using this scope sets by itself.
    ~TimeZoneScope()
    {
        if (old_) {
            setenv("TZ", old_->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
        setUserLocaleOverride(std::nullopt);
    }

private:
    std::optional<std::string> old_;
};

TEST(OutputFormatterRender, DateAndTimeInTheUserLocaleAndLocalZone)
{
    // POSIX counts the offset westwards, so CET-1 is one hour ahead of UTC: 14:07:09Z becomes
    // 15:07:09. There is no summer time in this zone.
    TimeZoneScope scope("CET-1");
    // Hides the render function of the same name and joins the tokens to one string, so that local
    // and UTC time can be compared side by side.
    const auto render = [](std::chrono::system_clock::time_point now) {
        return OutputFormatter::preview(
            OutputFormatter::render("{date} {time} {iso}", numeric("1"), std::nullopt, DecimalOut::dot, 0, now));
    };
    setUserLocaleOverride("de_DE.UTF-8");
    EXPECT_EQ(render(march5), "05.03.24 15:07:09 2024-03-05T14:07:09Z");
    // Past midnight locally while still the day before in UTC.
    EXPECT_EQ(render(march5 + 9h + 30min), "06.03.24 00:37:09 2024-03-05T23:37:09Z");

    // The time zone is read at each call, not kept from the first.
    setenv("TZ", "UTC0", 1);
    // Needed after every change of TZ, as in the constructor of the scope.
    tzset();
    EXPECT_EQ(render(march5), "05.03.24 14:07:09 2024-03-05T14:07:09Z");

    // Without a locale, the fixed POSIX formats.
    setUserLocaleOverride("C");
    const auto posix = render(march5);
    // Compares the first 14 characters and then looks for the part from PM on, which leaves open
    // what kind of blank stands between the time and PM.
    EXPECT_EQ(posix.substr(0, 14), "3/5/24 2:07:09");
    EXPECT_NE(posix.find("PM 2024-03-05T14:07:09Z"), std::string::npos) << posix;
}

// A template cut once fills in each reading's own values at every rendering.
TEST(OutputFormatterRender, OneTemplateServesReadingAfterReading)
{
    // Placeholder names ignore case, so {N} is the running number.
    const OutputTemplate typing("#{N} {value}{unit}\\t{id}");
    Reading first = numeric("12.5");
    first.unit = Text("g");
    Reading second = numeric("-3");
    second.id = Text("A7");
    // The first reading has no id, so nothing follows the tab key. The second has no unit but an
    // id, and neither takes over anything from the other.
    EXPECT_EQ(typing.render(first, 2, DecimalOut::comma, 1, march5), (Tokens{text("#1 12,50g"), key(SpecialKey::tab)}));
    EXPECT_EQ(typing.render(second, std::nullopt, DecimalOut::dot, 2, march5),
              (Tokens{text("#2 -3"), key(SpecialKey::tab), text("A7")}));
    EXPECT_EQ(typing.source(), "#{N} {value}{unit}\\t{id}");
}

TEST(OutputFormatterPreview, KeysAsSymbols)
{
    EXPECT_EQ(OutputFormatter::preview({text("12.5"), key(SpecialKey::tab), key(SpecialKey::enter)}),
              "12.5\u21E5\u23CE");
    // Fixes the symbol of each key and the order of allCases at once. Return and enter share a
    // symbol, so a preview does not tell them apart although the tokens differ.
    std::string all;
    for (const auto k : allCases<SpecialKey>()) {
        all += OutputFormatter::preview({key(k)});
    }
    EXPECT_EQ(all, "\u21E5\u23CE\u23CE\u2193\u2191\u2190\u2192\u238B\u2423");
}

TEST(OutputToken, KeysByTextValueAndEqualityWithHash)
{
    EXPECT_EQ(rawValue(SpecialKey::return_), "return");
    EXPECT_EQ(fromRawValue<SpecialKey>("return"), SpecialKey::return_);
    // Stricter than a template, where {Tab} is accepted: here the string form must match exactly.
    EXPECT_EQ(fromRawValue<SpecialKey>("Tab"), std::nullopt);
    for (const auto k : allCases<SpecialKey>()) {
        EXPECT_EQ(fromRawValue<SpecialKey>(rawValue(k)), k);
    }

    // Canonically equivalent texts are equal tokens and hash alike.
    const OutputToken composed = text("\u00E9"), decomposed = text("e\u0301");
    EXPECT_EQ(composed, decomposed);
    EXPECT_EQ(Hash{}(composed), Hash{}(decomposed));
    EXPECT_NE(key(SpecialKey::enter), key(SpecialKey::return_));
    // Different values may share a hash in general; this line requires that the two keys do not,
    // so the key has to take part in the hash.
    EXPECT_NE(Hash{}(key(SpecialKey::enter)), Hash{}(key(SpecialKey::return_)));
    // A text that spells the name of a key is still a text.
    EXPECT_NE(text("tab"), key(SpecialKey::tab));
}

} // namespace
} // namespace tavro
