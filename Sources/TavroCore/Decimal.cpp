#include "TavroCore/Decimal.hpp"

#include "TavroCore/Hash.hpp"

#include <array>
#include <cstddef>

namespace tavro {

namespace {

using Coefficient = Decimal::Coefficient;

constexpr std::array<Coefficient, Decimal::maxDigits + 1> makePowersOfTen()
{
    std::array<Coefficient, Decimal::maxDigits + 1> powers{};
    Coefficient power = 1;
    for (auto& entry : powers) {
        entry = power;
        power *= 10;
    }
    return powers;
}

// 10^0 ... 10^38; 10^38 still fits 128 bits, so the largest coefficient is 10^38 - 1.
constexpr auto powersOfTen = makePowersOfTen();
constexpr Coefficient coefficientLimit = powersOfTen[Decimal::maxDigits];

int digitCount(Coefficient value)
{
    int count = 1;
    while (count < Decimal::maxDigits && value >= powersOfTen[count]) {
        ++count;
    }
    return count;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool exponentInRange(long long exponent)
{
    return exponent >= Decimal::minExponent && exponent <= Decimal::maxExponent;
}

// Accumulates significant digits, dropping leading zeros; fails past maxDigits. Zeros
// after a significant digit wait until the next one, so that the JSON reader can still
// move the trailing zeros of an integer into the exponent when they do not fit.
struct DigitAccumulator {
    Coefficient value = 0;
    int digits = 0;
    long long pendingZeros = 0;

    bool add(char c)
    {
        const int digit = c - '0';
        if (digit == 0) {
            if (digits > 0) {
                ++pendingZeros;
            }
            return true;
        }
        if (!settle() || digits == Decimal::maxDigits) {
            return false;
        }
        value = value * 10 + static_cast<unsigned>(digit);
        ++digits;
        return true;
    }

    // Puts the waiting zeros into the value; false when they do not fit.
    bool settle()
    {
        if (pendingZeros == 0) {
            return true;
        }
        if (digits + pendingZeros > Decimal::maxDigits) {
            return false;
        }
        value *= powersOfTen[static_cast<std::size_t>(pendingZeros)];
        digits += static_cast<int>(pendingZeros);
        pendingZeros = 0;
        return true;
    }
};

// Reads a run of digits starting at pos into the accumulator; returns the run's length.
std::optional<std::size_t> readDigits(std::string_view text, std::size_t& pos, DigitAccumulator& acc)
{
    const std::size_t start = pos;
    while (pos < text.size() && isDigit(text[pos])) {
        if (!acc.add(text[pos])) {
            return std::nullopt;
        }
        ++pos;
    }
    return pos - start;
}

// Reads an optional "." and the digits after it; returns how many there are (0 without a
// point), or nothing when the point has no digits after it or they do not fit.
std::optional<std::size_t> readFraction(std::string_view text, std::size_t& pos, DigitAccumulator& acc)
{
    if (pos >= text.size() || text[pos] != '.') {
        return 0;
    }
    ++pos;
    const auto digits = readDigits(text, pos, acc);
    if (!digits || *digits == 0) {
        return std::nullopt;
    }
    return digits;
}

std::weak_ordering compareMagnitude(Coefficient a, int exponentA, Coefficient b, int exponentB)
{
    if (a == 0 || b == 0) {
        return (a != 0) <=> (b != 0);
    }
    // Same number of digits before the point decides first; only then align, which moves
    // the shorter coefficient up to the longer one's length and so cannot overflow.
    const int adjustedA = digitCount(a) + exponentA;
    const int adjustedB = digitCount(b) + exponentB;
    if (adjustedA != adjustedB) {
        return adjustedA <=> adjustedB;
    }
    if (exponentA > exponentB) {
        a *= powersOfTen[exponentA - exponentB];
    } else if (exponentB > exponentA) {
        b *= powersOfTen[exponentB - exponentA];
    }
    return a <=> b;
}

} // namespace

Decimal Decimal::fromInteger(std::int64_t value)
{
    // Through unsigned arithmetic so that the most negative value has a magnitude too.
    const auto bits = static_cast<std::uint64_t>(value);
    const std::uint64_t magnitude = value < 0 ? ~bits + 1 : bits;
    return Decimal(value < 0, magnitude, 0);
}

std::optional<Decimal> Decimal::fromParts(bool negative, Coefficient coefficient, int exponent)
{
    if (coefficient >= coefficientLimit || !exponentInRange(exponent)) {
        return std::nullopt;
    }
    return Decimal(negative, coefficient, exponent);
}

std::optional<Decimal> Decimal::parsePlain(std::string_view text)
{
    std::size_t pos = 0;
    const bool negative = pos < text.size() && text[pos] == '-';
    if (negative) {
        ++pos;
    }
    DigitAccumulator acc;
    const auto integerDigits = readDigits(text, pos, acc);
    if (!integerDigits || *integerDigits == 0) {
        return std::nullopt;
    }
    const auto fractionDigits = readFraction(text, pos, acc);
    if (!fractionDigits) {
        return std::nullopt;
    }
    if (pos != text.size() || *fractionDigits > static_cast<std::size_t>(-minExponent) || !acc.settle()) {
        return std::nullopt;
    }
    return Decimal(negative, acc.value, -static_cast<int>(*fractionDigits));
}

std::optional<Decimal> Decimal::parseJSON(std::string_view text)
{
    std::size_t pos = 0;
    const bool negative = pos < text.size() && text[pos] == '-';
    if (negative) {
        ++pos;
    }
    DigitAccumulator acc;
    if (pos >= text.size() || !isDigit(text[pos])) {
        return std::nullopt;
    }
    if (text[pos] == '0') {
        ++pos;
    } else if (!readDigits(text, pos, acc)) {
        return std::nullopt;
    }
    const auto fractionDigits = readFraction(text, pos, acc);
    if (!fractionDigits) {
        return std::nullopt;
    }
    long long exponent = 0;
    if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
        ++pos;
        bool exponentNegative = false;
        if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
            exponentNegative = text[pos] == '-';
            ++pos;
        }
        const std::size_t start = pos;
        int significant = 0;
        for (; pos < text.size() && isDigit(text[pos]); ++pos) {
            if (exponent == 0 && text[pos] == '0') {
                continue;
            }
            // Eighteen digits are far beyond any text that could bring the exponent back
            // into range through fraction digits; more is out of bounds, not an overflow.
            if (++significant > 18) {
                return std::nullopt;
            }
            exponent = exponent * 10 + (text[pos] - '0');
        }
        if (pos == start) {
            return std::nullopt;
        }
        if (exponentNegative) {
            exponent = -exponent;
        }
    }
    if (pos != text.size()) {
        return std::nullopt;
    }
    if (!acc.settle()) {
        // The zeros of a fraction are digits as written; those ending an integer are not,
        // and go into the exponent: 1e38 is written as 1 and 38 zeros, which must read back.
        if (*fractionDigits != 0) {
            return std::nullopt;
        }
        exponent += acc.pendingZeros;
        // Past the exponent's range they stay in the coefficient while it has room: 70e127
        // is written as 7 and 128 zeros, which must read back too.
        const long long overflow = exponent - maxExponent;
        if (overflow > 0 && overflow <= acc.pendingZeros && acc.digits + overflow <= maxDigits) {
            acc.value *= powersOfTen[static_cast<std::size_t>(overflow)];
            exponent = maxExponent;
        }
    }
    // Many fraction digits may be balanced by the exponent ("0.0001e4"); the text's length
    // keeps the difference far from overflowing.
    exponent -= static_cast<long long>(*fractionDigits);
    if (!exponentInRange(exponent)) {
        return std::nullopt;
    }
    return Decimal(negative, acc.value, static_cast<int>(exponent));
}

Decimal Decimal::negated() const
{
    return Decimal(!negative_, coefficient_, exponent_);
}

std::optional<Decimal> Decimal::scaledByPowerOfTen(int n) const
{
    const long long exponent = static_cast<long long>(exponent_) + n;
    if (!exponentInRange(exponent)) {
        return std::nullopt;
    }
    return Decimal(negative_, coefficient_, static_cast<int>(exponent));
}

std::optional<Decimal> Decimal::rounded(int fractionDigits) const
{
    if (fractionDigits < 0 || -fractionDigits < minExponent) {
        return std::nullopt;
    }
    const int target = -fractionDigits;
    if (exponent_ >= target) {
        // Only appends zeros; exact as long as the digits still fit.
        const int shift = exponent_ - target;
        if (coefficient_ == 0) {
            return Decimal(false, 0, target);
        }
        if (digitCount(coefficient_) + shift > maxDigits) {
            return std::nullopt;
        }
        return Decimal(negative_, coefficient_ * powersOfTen[shift], target);
    }
    const int dropped = target - exponent_;
    if (dropped > maxDigits) {
        // The value is below half a unit of the last kept digit.
        return Decimal(false, 0, target);
    }
    const Coefficient divisor = powersOfTen[dropped];
    Coefficient quotient = coefficient_ / divisor;
    const Coefficient remainder = coefficient_ % divisor;
    if (remainder >= divisor / 2) {
        ++quotient;
    }
    return Decimal(negative_, quotient, target);
}

std::string Decimal::text() const
{
    char digits[maxDigits];
    int length = 0;
    Coefficient rest = coefficient_;
    do {
        digits[maxDigits - 1 - length] = static_cast<char>('0' + static_cast<int>(rest % 10));
        rest /= 10;
        ++length;
    } while (rest != 0);
    const std::string_view digitText(digits + maxDigits - length, static_cast<std::size_t>(length));

    std::string result;
    if (negative_) {
        result += '-';
    }
    if (exponent_ >= 0) {
        result += digitText;
        if (coefficient_ != 0) {
            result.append(static_cast<std::size_t>(exponent_), '0');
        }
        return result;
    }
    const int fraction = -exponent_;
    if (length <= fraction) {
        result += "0.";
        result.append(static_cast<std::size_t>(fraction - length), '0');
        result += digitText;
    } else {
        result += digitText.substr(0, static_cast<std::size_t>(length - fraction));
        result += '.';
        result += digitText.substr(static_cast<std::size_t>(length - fraction));
    }
    return result;
}

bool operator==(const Decimal& lhs, const Decimal& rhs)
{
    return (lhs <=> rhs) == 0;
}

std::weak_ordering operator<=>(const Decimal& lhs, const Decimal& rhs)
{
    if (lhs.negative_ != rhs.negative_) {
        return lhs.negative_ ? std::weak_ordering::less : std::weak_ordering::greater;
    }
    const auto magnitude = compareMagnitude(lhs.coefficient_, lhs.exponent_, rhs.coefficient_, rhs.exponent_);
    return lhs.negative_ ? 0 <=> magnitude : magnitude;
}

void hashAppend(Hasher& hasher, const Decimal& value)
{
    // Trailing zeros moved into the exponent, so that equal values feed the same words.
    Coefficient coefficient = value.coefficient();
    int exponent = coefficient == 0 ? 0 : value.exponent();
    while (coefficient != 0 && coefficient % 10 == 0) {
        coefficient /= 10;
        ++exponent;
    }
    hasher.mix(value.isNegative());
    hasher.mix(static_cast<std::uint64_t>(coefficient >> 64));
    hasher.mix(static_cast<std::uint64_t>(coefficient));
    hasher.mix(static_cast<std::uint64_t>(static_cast<std::int64_t>(exponent)));
}

} // namespace tavro
