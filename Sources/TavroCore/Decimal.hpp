#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavro {

class Hasher;

// An exact base-10 number for measurement values: sign, coefficient and exponent, with
// value (-1)^sign * coefficient * 10^exponent. The digits are kept as read, so "1.50"
// writes back as "1.50"; comparison and hashing go by numeric value, so 1.5 == 1.50.
// A zero is never negative: "-0.00" reads as "0.00".
class Decimal {
public:
    using Coefficient = unsigned __int128;

    static constexpr int maxDigits = 38;
    static constexpr int minExponent = -128;
    static constexpr int maxExponent = 127;

    // Zero, with exponent 0.
    Decimal() = default;

    // The integer itself, exponent 0. Every int64 fits.
    static Decimal fromInteger(std::int64_t value);

    // coefficient * 10^exponent with the given sign; empty when the coefficient has more
    // than maxDigits digits or the exponent is outside minExponent...maxExponent.
    static std::optional<Decimal> fromParts(bool negative, Coefficient coefficient, int exponent);

    // Exactly "[-]digits[.digits]": no plus sign, blanks or exponent; a point needs digits
    // on both sides. Leading zeros are dropped, trailing zeros kept ("007.50" -> 7.50).
    // Empty when the text does not match or the number is outside the bounds.
    static std::optional<Decimal> parsePlain(std::string_view text);

    // Exactly the JSON number grammar, keeping the digits as written: "1.50e2" has
    // coefficient 150 and exponent 0. Only zeros that end an integer and pass maxDigits
    // go into the exponent, so that the text() of every value read here reads back.
    // Empty when the text does not match or the number as written is outside the
    // bounds; that includes zeros such as "0e999".
    static std::optional<Decimal> parseJSON(std::string_view text);

    bool isZero() const { return coefficient_ == 0; }
    bool isNegative() const { return negative_; }
    Coefficient coefficient() const { return coefficient_; }
    int exponent() const { return exponent_; }
    // Digits after the point in text(): max(0, -exponent).
    int fractionDigits() const { return exponent_ < 0 ? -exponent_ : 0; }

    // The opposite sign; a zero stays non-negative.
    Decimal negated() const;

    // The value times 10^n, done by moving the exponent; empty when it leaves the bounds.
    std::optional<Decimal> scaledByPowerOfTen(int n) const;

    // Rounded half away from zero to exactly fractionDigits digits after the point (the
    // result's exponent is -fractionDigits). Empty when fractionDigits is negative or the
    // result does not fit the bounds. A result of zero is never negative.
    std::optional<Decimal> rounded(int fractionDigits) const;

    // Plain text without exponent and with the kept digits: "-1.50", "0.015", "1500".
    std::string text() const;

    // By numeric value. Equal values may still differ in text(), hence a weak ordering.
    friend bool operator==(const Decimal& lhs, const Decimal& rhs);
    friend std::weak_ordering operator<=>(const Decimal& lhs, const Decimal& rhs);

private:
    Decimal(bool negative, Coefficient coefficient, int exponent)
        : coefficient_(coefficient), exponent_(exponent), negative_(negative && coefficient != 0)
    {
    }

    Coefficient coefficient_ = 0;
    int exponent_ = 0;
    bool negative_ = false;
};

// By numeric value, agreeing with ==.
void hashAppend(Hasher& hasher, const Decimal& value);

} // namespace tavro
