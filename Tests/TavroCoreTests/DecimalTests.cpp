/*
 * Checks Decimal's two parsers, its value semantics, rounding, scaling and limits. Most tests run
 * a table of inputs through one operation and compare the resulting text, with a marker standing
 * for a refused value, so acceptance and exact digits are checked together. The limits that recur
 * are a coefficient of at most 38 digits and an exponent from -128 to 127. Text keeps trailing
 * zeros, while equality, order and hash ignore them, which is why some tests look at text() and
 * others at the value.
 */
#include "TavroCore/Decimal.hpp"

#include "TavroCore/Hash.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace tavro {
namespace {

// The largest coefficient a Decimal holds, and the first all-nines number that is too long for
// one.
const std::string nines38(38, '9');
const std::string nines39(39, '9');

std::string textOf(const std::optional<Decimal>& value)
{
    // The marker cannot be mistaken for a number's text, so a single string comparison covers
    // accepted and refused input.
    return value ? value->text() : "<none>";
}

Decimal plain(std::string_view text)
{
    auto value = Decimal::parsePlain(text);
    // The check is not fatal: a bad literal is reported with its text and the test goes on with
    // zero.
    EXPECT_TRUE(value) << text;
    return value.value_or(Decimal());
}

std::uint64_t hashOf(const Decimal& value)
{
    Hasher hasher;
    hashAppend(hasher, value);
    return hasher.value();
}

struct ParseCase {
    std::string input;
    std::string expected; // "<none>" for a rejected input
};

TEST(DecimalTest, ParsePlainKeepsDigitsAndRejectsOtherForms)
{
    // Leading zeros do not count toward the 38 digits, but trailing ones do: 1 followed by 38
    // zeros is refused here, though parseJSON takes it. Fraction digits stop at 128, for zero as
    // well. The last case gives its length explicitly, so that the NUL becomes part of the string
    // and must be refused like any other stray character.
    const std::vector<ParseCase> cases = {
        {"0", "0"},
        {"1.50", "1.50"},
        {"-1.50", "-1.50"},
        {"007.50", "7.50"},
        {"0.015", "0.015"},
        {"-0", "0"},
        {"-0.0", "0.0"},
        {"000.000", "0.000"},
        {"1200", "1200"},
        {nines38, nines38},
        {"0000" + nines38, nines38},
        {"0." + nines38, "0." + nines38},
        {"0." + std::string(127, '0') + "1", "0." + std::string(127, '0') + "1"},
        {nines39, "<none>"},
        {"1" + std::string(38, '0'), "<none>"},
        {"0." + std::string(128, '0') + "1", "<none>"},
        {"0." + std::string(128, '0'), "0." + std::string(128, '0')},
        {"0." + std::string(129, '0'), "<none>"},
        {"", "<none>"},
        {"-", "<none>"},
        {"+1", "<none>"},
        {" 1", "<none>"},
        {"1 ", "<none>"},
        {".5", "<none>"},
        {"5.", "<none>"},
        {"-.5", "<none>"},
        {"1.2.3", "<none>"},
        {"1e2", "<none>"},
        {"1,5", "<none>"},
        {"--1", "<none>"},
        {std::string("1\0", 2), "<none>"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(textOf(Decimal::parsePlain(c.input)), c.expected) << "input: " << c.input;
    }
}

TEST(DecimalTest, ParseJSONFollowsTheNumberGrammar)
{
    // Limits apply to the exponent left after the fraction digits are taken off. The case with 200
    // zeros has 201 fraction digits and e201, which leaves 0, so it reads as 1. For 25 with 163
    // zeros, 127 zeros go to the exponent and 36 to the coefficient, which then has exactly 38
    // digits; one more zero would need 39. A zero gets no exemption: 0e999 is refused.
    const std::vector<ParseCase> cases = {
        {"0", "0"},
        {"-0", "0"},
        {"-0.0", "0.0"},
        {"1.50", "1.50"},
        {"1.50e2", "150"},
        {"1.50E+2", "150"},
        {"15e-4", "0.0015"},
        {"1e0", "1"},
        {"1e00000000000000000000000000002", "100"},
        {"2e3", "2000"},
        {"0.0001e4", "1"},
        {"0." + std::string(200, '0') + "1e201", "1"},
        {"1e127", "1" + std::string(127, '0')},
        {"1e-128", "0." + std::string(127, '0') + "1"},
        {"1e128", "<none>"},
        {"1e-129", "<none>"},
        {"0e999", "<none>"},
        {"1e99999999999999999999", "<none>"},
        {"1e-99999999999999999999", "<none>"},
        {nines39 + "e-5", "<none>"},
        // Zeros that end an integer beyond 38 digits are kept in the exponent, and past its
        // range in the coefficient while it has room; nowhere else.
        {"1" + std::string(38, '0'), "1" + std::string(38, '0')},
        {"-25" + std::string(126, '0'), "-25" + std::string(126, '0')},
        {"25" + std::string(128, '0'), "25" + std::string(128, '0')},
        {"25" + std::string(163, '0'), "25" + std::string(163, '0')},
        {"25" + std::string(164, '0'), "<none>"},
        {"1" + std::string(38, '0') + "e-2", "1" + std::string(36, '0')},
        {"1" + std::string(38, '0') + ".0", "<none>"},
        {"1" + std::string(38, '0') + "1", "<none>"},
        {"1." + std::string(38, '0'), "<none>"},
        {"01", "<none>"},
        {"-01", "<none>"},
        {"00", "<none>"},
        {"+1", "<none>"},
        {".5", "<none>"},
        {"5.", "<none>"},
        {"1e", "<none>"},
        {"1e+", "<none>"},
        {"1.e2", "<none>"},
        {"e2", "<none>"},
        {"-", "<none>"},
        {"", "<none>"},
        {"1 ", "<none>"},
        {"NaN", "<none>"},
        {"Infinity", "<none>"},
        {"0x10", "<none>"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(textOf(Decimal::parseJSON(c.input)), c.expected) << "input: " << c.input;
    }
    // The text 150 could also stand for 15 with exponent 1, so the parts are checked too: the two
    // fraction digits cancel e2 and leave coefficient 150 with exponent 0.
    const auto kept = Decimal::parseJSON("1.50e2");
    ASSERT_TRUE(kept);
    EXPECT_TRUE(kept->coefficient() == 150);
    EXPECT_EQ(kept->exponent(), 0);
}

// What the JSON reader accepts is written by text() and must read back as the same value
// with the same text, however far the exponent moves the digits.
TEST(DecimalTest, EveryValueReadFromJSONReadsBackFromItsText)
{
    const std::vector<std::string> coefficients{"1", "-15", "1.5", "0", "0.00", "70", "-2500", nines38, "-" + nines38};
    for (const auto& coefficient : coefficients) {
        // The exponents crowd around the ends of the range and around the 38-digit width. Some
        // pairs have no Decimal, such as 1e-130, and are passed over, because only values that
        // were read have to read back.
        for (const int exponent : {-130, -128, -90, -3, 0, 1, 36, 37, 38, 39, 89, 90, 126, 127}) {
            const std::string input = coefficient + "e" + std::to_string(exponent);
            const auto value = Decimal::parseJSON(input);
            if (!value) {
                continue;
            }
            SCOPED_TRACE(input);
            // It has to be parseJSON: text() writes 1e127 as 1 with 127 zeros, and parsePlain
            // would refuse so many digits.
            const auto again = Decimal::parseJSON(value->text());
            // Fatal, since the next lines dereference the result.
            ASSERT_TRUE(again);
            EXPECT_EQ(*again, *value);
            EXPECT_EQ(again->text(), value->text());
        }
    }
}

TEST(DecimalTest, EqualityOrderingAndHashGoByValue)
{
    // Ascending; values in one group are equal.
    const std::vector<std::vector<Decimal>> groups = {
        {plain("-" + nines38)},
        {plain("-2"), plain("-2.000"), *Decimal::parseJSON("-0.02e2")},
        {plain("-1.5"), plain("-1.50")},
        {plain("-0.001")},
        {Decimal(), plain("0"), plain("-0"), plain("-0.00"), plain("0.0"), Decimal().negated(),
            *Decimal::fromParts(true, 0, 5), *Decimal::fromParts(false, 0, -128)},
        {*Decimal::fromParts(false, 1, -128)},
        {*Decimal::parseJSON(nines38 + "e-128")},
        {plain("0.1"), plain("0.10"), plain("0.1" + std::string(37, '0'))},
        {plain("1.5"), plain("1.50"), *Decimal::parseJSON("15e-1"), *Decimal::parseJSON("0.000015e5")},
        {plain("2"), Decimal::fromInteger(2)},
        {*Decimal::parseJSON(nines38 + "e-1")},
        {*Decimal::parseJSON("1e37"), plain("1" + std::string(37, '0'))},
        {*Decimal::parseJSON("1e127"), *Decimal::parseJSON("1" + std::string(37, '0') + "e90")},
    };
    // Each value meets each other one in both directions, and itself. The group indexes give the
    // expected answer, so a new group must go in at its place in the ascending order. The last
    // group compares 1e127 with the same number written as a 38-digit coefficient and e90, where
    // the digits differ although the value does not.
    for (std::size_t i = 0; i < groups.size(); ++i) {
        for (std::size_t j = 0; j < groups.size(); ++j) {
            for (const auto& a : groups[i]) {
                for (const auto& b : groups[j]) {
                    SCOPED_TRACE(a.text() + " vs " + b.text());
                    EXPECT_EQ(a == b, i == j);
                    EXPECT_EQ(a < b, i < j);
                    EXPECT_EQ(a > b, i > j);
                    if (i == j) {
                        // Equal values must hash alike whatever their trailing zeros, or a hashed
                        // container would hold 1.5 and 1.50 as two keys.
                        EXPECT_EQ(hashOf(a), hashOf(b));
                    }
                }
            }
        }
    }
    // Index 4 is the group of zeros; it moves if a group is added before it. A leading 0 in the
    // text shows that no minus sign survived, even for fromParts called with the negative flag.
    for (const auto& zero : groups[4]) {
        EXPECT_FALSE(zero.isNegative()) << zero.text();
        EXPECT_TRUE(zero.isZero());
        EXPECT_EQ(zero.text().front(), '0');
    }
    // Unequal values may share a hash in general. These two pairs show that the sign and the
    // position of the decimal point both take part in it.
    EXPECT_NE(hashOf(plain("1.5")), hashOf(plain("-1.5")));
    EXPECT_NE(hashOf(plain("1.5")), hashOf(plain("15")));
}

TEST(DecimalTest, RoundsHalfAwayFromZeroToExactlyNDigits)
{
    struct Case {
        std::string input;
        int digits;
        std::string expected;
    };
    // Ties go away from zero on both sides: 2.345 gives 2.35 and -2.345 gives -2.35. Padding uses
    // up coefficient digits: 12.5 at 36 digits is 125 with 35 more zeros, exactly 38 digits, and
    // at 37 it no longer fits. Zero needs no room for padding, so only the exponent limit stops
    // it, at 128. A negative digit count is refused.
    const std::vector<Case> cases = {
        {"1.5", 3, "1.500"},
        {"2.345", 2, "2.35"},
        {"-2.345", 2, "-2.35"},
        {"2.3449", 2, "2.34"},
        {"-2.3449", 2, "-2.34"},
        {"2.5", 0, "3"},
        {"-2.5", 0, "-3"},
        {"0.5", 0, "1"},
        {"0.49", 0, "0"},
        {"0.004", 2, "0.00"},
        {"-0.004", 2, "0.00"},
        {"-0.005", 2, "-0.01"},
        {"999.995", 2, "1000.00"},
        {"-999.995", 2, "-1000.00"},
        {"1200", 1, "1200.0"},
        {"7", 0, "7"},
        {"0", 4, "0.0000"},
        {"0." + std::string(127, '0') + "9", 0, "0"},
        {"0." + std::string(127, '0') + "9", 127, "0." + std::string(126, '0') + "1"},
        {"0." + nines38, 37, "1." + std::string(37, '0')},
        {"0." + nines38, 38, "0." + nines38},
        {"1", 37, "1." + std::string(37, '0')},
        {"1", 38, "<none>"},
        {"0", 128, "0." + std::string(128, '0')},
        {"0", 129, "<none>"},
        {"1", -1, "<none>"},
        {nines38, 1, "<none>"},
        {"12.5", 37, "<none>"},
        {"12.5", 36, "12.5" + std::string(35, '0')},
    };
    for (const auto& c : cases) {
        const auto value = Decimal::parsePlain(c.input);
        ASSERT_TRUE(value) << c.input;
        const auto result = value->rounded(c.digits);
        EXPECT_EQ(textOf(result), c.expected) << c.input << " rounded to " << c.digits;
        if (result) {
            // The exponent must match the request exactly, also where digits were only padded: 1.5
            // rounded to 3 has exponent -3.
            EXPECT_EQ(result->exponent(), -c.digits);
            EXPECT_EQ(result->fractionDigits(), c.digits);
        }
    }
    // A carry out of 38 digits would not fit, but only full 38-digit integers can carry there.
    EXPECT_EQ(textOf(Decimal::parseJSON(nines38 + "e-1")->rounded(0)), "1" + std::string(37, '0'));
    // With no exponent left, 1e127 would need a 128-digit coefficient and is refused; zero stays
    // zero at any scale, so 0e127 can take two fraction digits.
    EXPECT_EQ(textOf(Decimal::parseJSON("1e127")->rounded(0)), "<none>");
    EXPECT_EQ(textOf(Decimal::parseJSON("0e127")->rounded(2)), "0.00");
}

TEST(DecimalTest, ConstructionScalingAndBounds)
{
    EXPECT_EQ(Decimal().text(), "0");
    EXPECT_EQ(Decimal::fromInteger(0).text(), "0");
    EXPECT_EQ(Decimal::fromInteger(-42).text(), "-42");
    // The magnitude of the smallest int64 has no positive int64 counterpart, so negating it in
    // that type would overflow.
    EXPECT_EQ(Decimal::fromInteger(std::numeric_limits<std::int64_t>::min()).text(), "-9223372036854775808");
    EXPECT_EQ(Decimal::fromInteger(std::numeric_limits<std::int64_t>::max()).text(), "9223372036854775807");

    // Taken from a parsed value because 38 nines are too large for an integer literal. One more is
    // 10 to the 38th, the first coefficient refused.
    const auto maxCoefficient = Decimal::parsePlain(nines38)->coefficient();
    EXPECT_EQ(textOf(Decimal::fromParts(false, maxCoefficient, 0)), nines38);
    EXPECT_EQ(textOf(Decimal::fromParts(false, maxCoefficient + 1, 0)), "<none>");
    EXPECT_EQ(textOf(Decimal::fromParts(true, 15, -3)), "-0.015");
    EXPECT_EQ(textOf(Decimal::fromParts(false, 15, 2)), "1500");
    EXPECT_EQ(textOf(Decimal::fromParts(false, 1, 127)), "1" + std::string(127, '0'));
    EXPECT_EQ(textOf(Decimal::fromParts(false, 1, 128)), "<none>");
    EXPECT_EQ(textOf(Decimal::fromParts(false, 1, -128)), "0." + std::string(127, '0') + "1");
    EXPECT_EQ(textOf(Decimal::fromParts(false, 1, -129)), "<none>");
    // A zero with a positive exponent prints as one 0, not as 0000.
    EXPECT_EQ(textOf(Decimal::fromParts(false, 0, 3)), "0");

    // Held as coefficient 150 with exponent -2, so the shift may run from -126 to 129 before the
    // exponent leaves -128 to 127. Scaling moves only the exponent: one step gives -15.0 with its
    // zero kept.
    const Decimal scaled = plain("-1.50");
    EXPECT_EQ(textOf(scaled.scaledByPowerOfTen(1)), "-15.0");
    EXPECT_EQ(textOf(scaled.scaledByPowerOfTen(2)), "-150");
    EXPECT_EQ(textOf(scaled.scaledByPowerOfTen(4)), "-15000");
    EXPECT_EQ(textOf(scaled.scaledByPowerOfTen(-3)), "-0.00150");
    EXPECT_EQ(textOf(scaled.scaledByPowerOfTen(129)), "-150" + std::string(127, '0'));
    EXPECT_EQ(textOf(scaled.scaledByPowerOfTen(130)), "<none>");
    EXPECT_EQ(textOf(scaled.scaledByPowerOfTen(-126)), "-0." + std::string(125, '0') + "150");
    EXPECT_EQ(textOf(scaled.scaledByPowerOfTen(-127)), "<none>");
    EXPECT_EQ(textOf(scaled.scaledByPowerOfTen(std::numeric_limits<int>::max())), "<none>");
    // Adding this shift to the exponent -2 would overflow an int, so the range has to be decided
    // without that plain sum.
    EXPECT_EQ(textOf(scaled.scaledByPowerOfTen(std::numeric_limits<int>::min())), "<none>");

    EXPECT_EQ(plain("-1.50").negated().text(), "1.50");
    EXPECT_EQ(plain("1.50").negated().text(), "-1.50");
    // Negating zero must not produce a negative zero, but its two fraction digits stay.
    EXPECT_FALSE(plain("0.00").negated().isNegative());
    EXPECT_EQ(plain("0.00").negated().text(), "0.00");
}

} // namespace
} // namespace tavro
