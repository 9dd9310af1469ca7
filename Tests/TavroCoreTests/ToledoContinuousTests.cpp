#include "TavroCore/Escapes.hpp"
#include "TavroCore/Framer.hpp"
#include "TavroCore/ToledoContinuous.hpp"

#include "ParseResultPrinter.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numeric>
#include <optional>
#include <ostream>
#include <string>

namespace tavro {

namespace {

const auto at = std::chrono::system_clock::time_point(std::chrono::seconds(1'700'000'000));

Bytes bytes(std::string_view text)
{
    return Bytes(text.begin(), text.end());
}

// A frame as STX ... CR framing delivers it: A, B, C, weight, tare.
Bytes cut(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::string_view weight, std::string_view tare = "000000")
{
    Bytes frame{a, b, c};
    frame.insert(frame.end(), weight.begin(), weight.end());
    frame.insert(frame.end(), tare.begin(), tare.end());
    return frame;
}

ParseResult reading(const Bytes& frame, std::string_view text, int digits, std::optional<Text> unit, bool stable,
                    const char* status)
{
    return ParseResult::Reading{{
        .value = Decimal::parsePlain(text).value(),
        .text = text,
        .fractionDigits = digits,
        .unit = std::move(unit),
        .stable = stable,
        .status = Text(status),
        .raw = frame,
        .receivedAt = at,
        .deviceName = "Waage",
    }};
}

TEST(ToledoContinuous, DecodesStatusWordsAndWeight)
{
    struct Case {
        Bytes frame;
        std::string text;
        int digits;
        std::optional<Text> unit;
        bool stable;
        const char* status;
    };
    const Case cases[] = {
        // Decimal code 5: three fraction digits; B: net, pounds.
        {cut(0x35, 0x21, 0x20, "001234"), "1.234", 3, "lb", true, "N"},
        // Negative, kilograms, gross.
        {cut(0x35, 0x32, 0x20, "001234"), "-1.234", 3, "kg", true, "G"},
        // A zero weight never carries the minus sign.
        {cut(0x35, 0x22, 0x20, "000000"), "0.000", 3, "lb", true, "G"},
        // Codes 0 and 1 count the digits in hundreds and tens; 2 in units; 7 has five digits.
        {cut(0x28, 0x20, 0x20, "   123"), "12300", 0, "lb", true, "G"},
        {cut(0x29, 0x20, 0x20, "   123"), "1230", 0, "lb", true, "G"},
        {cut(0x2A, 0x20, 0x20, "   123"), "123", 0, "lb", true, "G"},
        {cut(0x2F, 0x20, 0x20, "123456"), "1.23456", 5, "lb", true, "G"},
        // Motion makes it unstable.
        {cut(0x2C, 0x28, 0x20, "  1250"), "12.50", 2, "lb", false, "G"},
        // All blanks, or a blank between digits, count as zero.
        {cut(0x2C, 0x20, 0x20, "      "), "0.00", 2, "lb", true, "G"},
        {cut(0x2C, 0x20, 0x20, "  12 3"), "0.00", 2, "lb", true, "G"},
        // Unit codes; the kilogram bit matters for code 0 only.
        {cut(0x2A, 0x30, 0x21, "     5"), "5", 0, "g", true, "G"},
        {cut(0x2A, 0x20, 0x22, "     5"), "5", 0, "t", true, "G"},
        {cut(0x2A, 0x20, 0x23, "     5"), "5", 0, "oz", true, "G"},
        {cut(0x2A, 0x20, 0x24, "     5"), "5", 0, "ozt", true, "G"},
        {cut(0x2A, 0x20, 0x25, "     5"), "5", 0, "dwt", true, "G"},
        {cut(0x2A, 0x20, 0x26, "     5"), "5", 0, "ton", true, "G"},
        {cut(0x2A, 0x30, 0x27, "     5"), "5", 0, std::nullopt, true, "G"},
        // The tare and anything after it are not read.
        {cut(0x2A, 0x20, 0x20, "     5", "xx\r\x7F"), "5", 0, "lb", true, "G"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ToledoContinuous::decode(c.frame, "Waage", at),
                  reading(c.frame, c.text, c.digits, c.unit, c.stable, c.status))
            << Escapes::hex(c.frame);
    }
}

TEST(ToledoContinuous, RangeErrorAndMisshapenFrames)
{
    // Whatever the digits: an overloaded scale may send dashes instead.
    for (const char* weight : {"999999", "------", "  -OL-"}) {
        EXPECT_EQ(ToledoContinuous::decode(cut(0x2C, 0x24, 0x20, weight), "Waage", at),
                  ParseResult(ParseResult::DeviceError{"Überlast/Bereich verlassen"}))
            << weight;
    }

    // The whole frame in visible form, also for the bytes that were never read.
    const std::pair<Bytes, std::string> misshapen[] = {
        {bytes("5! 00123"), "5! 00123"},
        {bytes("5! 0012A000000"), "5! 0012A000000"},
        {bytes("5! 001.2000000"), "5! 001.2000000"},
        {bytes("5$ 00123"), "5$ 00123"}, // too short even with the range bit set
        {bytes("\x02\x02"), "<STX><STX>"},
        {Bytes{}, ""},
    };
    for (const auto& [frame, visible] : misshapen) {
        EXPECT_EQ(ToledoContinuous::decode(frame, "Waage", at), ParseResult(ParseResult::NoMatch{visible})) << visible;
    }
}

TEST(ToledoContinuous, EncodeWritesStatusFieldsAndChecksum)
{
    struct Case {
        double value;
        int decimals;
        bool unitKg, motion, net;
        double tare;
        std::string body; // bytes 1 to 15 as Escapes::hex writes them
    };
    const Case cases[] = {
        {12.5, 2, true, false, false, 0, "2C 30 20 20 20 31 32 35 30 20 20 20 20 20 30"},
        // Below zero sets the sign bit even where the field rounds to zero.
        {-0.004, 2, false, false, false, 0, "2C 22 20 20 20 20 20 20 30 20 20 20 20 20 30"},
        {-3, 0, true, true, true, 1.5, "2A 3B 20 20 20 20 20 20 33 20 20 20 20 20 32"},
        // More than six digits keep the last six.
        {1234567, 0, false, false, false, 0, "2A 20 20 32 33 34 35 36 37 20 20 20 20 20 30"},
        // The decimal count is clamped, and the scaling follows the clamped count.
        {1.5, 9, false, false, false, 0, "2F 20 20 31 35 30 30 30 30 20 20 20 20 20 30"},
        {12.5, -1, false, false, false, 0, "2A 20 20 20 20 20 20 31 33 20 20 20 20 20 30"},
        // Not a number is written as zero; beyond 64 bits saturates to the largest integer.
        {std::nan(""), 2, false, false, false, std::nan(""), "2C 20 20 20 20 20 20 20 30 20 20 20 20 20 30"},
        {-std::numeric_limits<double>::infinity(), 0, false, false, false, 1e300,
         "2A 22 20 37 37 35 38 30 37 37 37 35 38 30 37"},
    };
    for (const auto& c : cases) {
        const Bytes frame = ToledoContinuous::encode(c.value, c.decimals, c.unitKg, c.motion, c.net, c.tare);
        ASSERT_EQ(frame.size(), 18u);
        EXPECT_EQ(frame[0], 0x02);
        EXPECT_EQ(Escapes::hex(std::span(frame).subspan(1, 15)), c.body) << c.value;
        EXPECT_EQ(frame[16], 0x0D);
        EXPECT_LT(frame[17], 0x80);
        EXPECT_EQ(std::accumulate(frame.begin(), frame.end(), 0u) % 128, 0u) << c.value;
    }
}

TEST(ToledoContinuous, EncodeThenDecodeGivesTheRoundedValue)
{
    const char* values[] = {"0", "3.14159", "-2.71828", "9.87654", "-0.004", "0.5"};
    for (int decimals = 0; decimals <= 5; ++decimals) {
        for (const char* value : values) {
            const auto expected = Decimal::parsePlain(value)->rounded(decimals).value();
            const Bytes frame = ToledoContinuous::encode(std::stod(value), decimals, true, false, false, 0);
            const auto result = ToledoContinuous::decode(std::span(frame).subspan(1, 15), "Waage", at);
            const auto* decoded = result.reading();
            ASSERT_TRUE(decoded) << value << " at " << decimals;
            EXPECT_EQ(decoded->value, expected) << value << " at " << decimals;
            EXPECT_EQ(decoded->text.str(), expected.text()) << value << " at " << decimals;
            EXPECT_EQ(decoded->fractionDigits, decimals);
        }
    }
}

TEST(ToledoContinuous, ChecksumEqualToStxDoesNotShiftTheNextFrame)
{
    // 79.99 kg net has the checksum 0x02, so in a continuous stream the framer starts every
    // following frame at the checksum and hands over the real STX as the first byte.
    const Bytes frame = ToledoContinuous::encode(79.99, 2, true, false, true, 0);
    ASSERT_EQ(frame.back(), 0x02);
    Bytes stream;
    for (int i = 0; i < 3; ++i) {
        stream.insert(stream.end(), frame.begin(), frame.end());
    }
    Framer framer(FramingRule::StartEnd{"\\x02", "\\r"});
    const auto frames = framer.feed(stream);
    ASSERT_EQ(frames.size(), 3u);
    ASSERT_EQ(frames[1].front(), 0x02);

    for (const auto& cutFrame : frames) {
        EXPECT_EQ(ToledoContinuous::decode(cutFrame, "Waage", at), reading(cutFrame, "79.99", 2, "kg", true, "N"))
            << Escapes::hex(cutFrame);
    }
}

} // namespace
} // namespace tavro
