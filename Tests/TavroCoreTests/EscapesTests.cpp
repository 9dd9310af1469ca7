#include "TavroCore/Escapes.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavro {
namespace {

TEST(Escapes, DecodeGivesTheseBytes)
{
    struct Case {
        std::string text;
        std::string bytes; // as Escapes::hex writes them
    };
    const Case cases[] = {
        {"", ""},
        {"AB 1", "41 42 20 31"},
        // Backslash escapes; the letter after the backslash is case-sensitive.
        {"\\r\\n", "0D 0A"},
        {"\\t\\e\\0\\\\\\<", "09 1B 00 5C 3C"},
        {"\\R\\N", "5C 52 5C 4E"},
        {"\\q", "5C 71"},
        {"\\>", "5C 3E"},
        {"\\", "5C"},
        {"A\\", "41 5C"},
        // \x takes exactly two characters read as a signed hex number of 0 to 255.
        {"\\x41", "41"},
        {"\\xfF", "FF"},
        {"\\x411", "41 31"},
        {"\\x+F", "0F"},
        {"\\x-0", "00"},
        {"\\x-1", "5C 78 2D 31"},
        {"\\x4", "5C 78 34"},
        {"\\x", "5C 78"},
        {"\\x4G", "5C 78 34 47"},
        {"\\x<CR>", "5C 78 0D"},
        // Names in angle brackets, in any case, with their aliases.
        {"<CR><LF>", "0D 0A"},
        {"<cr><Lf>", "0D 0A"},
        {"<TAB><HT><tab>\\t", "09 09 09 09"},
        {"<XON><DC1>", "11 11"},
        {"<XOFF><DC3>", "13 13"},
        {"<SP><DEL><NUL>", "20 7F 00"},
        {"<0x41><0X41><0x0041>", "41 41 41"},
        {"<0xff><0x+1><0x-0>", "FF 01 00"},
        // What is not a name stays as typed, and decoding goes on right after the "<".
        {"<>", "3C 3E"},
        {"<CR", "3C 43 52"},
        {"<FOO>", "3C 46 4F 4F 3E"},
        {"<ABCDEFG>", "3C 41 42 43 44 45 46 47 3E"},
        {"<0x>", "3C 30 78 3E"},
        {"<0x100>", "3C 30 78 31 30 30 3E"},
        {"<0x00041>", "3C 30 78 30 30 30 34 31 3E"},
        {"<0x-1>", "3C 30 78 2D 31 3E"},
        {"<<CR>", "3C 0D"},
        {"<ABCDEFG<CR>", "3C 41 42 43 44 45 46 47 0D"},
        {"<C R>", "3C 43 20 52 3E"},
        {"\\<CR>", "3C 43 52 3E"},
        {"<\\x41>", "3C 41 3E"},
        // Other characters as UTF-8.
        {"\xC3\xA9", "C3 A9"},
        {"\xE2\x82\xAC", "E2 82 AC"},
        // Characters are grapheme clusters compared exactly: r with a combining accent is
        // no "r", and ">" with a combining long solidus is no ">".
        {"\\r\xCC\x81", "5C 72 CC 81"},
        {"<CR>\xCC\xB8", "3C 43 52 3E CC B8"},
        {"\\x4e\xCC\x81", "5C 78 34 65 CC 81"},
        {"\xC3\xA9\\x41", "C3 A9 41"},
        // Names are upper-cased by the Unicode rules: the long s becomes S, the ligature ff FF.
        {"<\xC5\xBFOH>", "01"},
        {"<0x\xEF\xAC\x80>", "FF"},
        // Ill-formed UTF-8 is passed through byte for byte.
        {"\xFF<CR>\xC3", "FF 0D C3"},
        {"\\\xFF", "5C FF"},
        {"\xC3\xA9\xFF\\n", "C3 A9 FF 0A"},
        {"<\xFF>", "3C FF 3E"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Escapes::hex(Escapes::decode(c.text)), c.bytes);
    }
}

TEST(Escapes, VisibleShowsTheseTexts)
{
    struct Case {
        std::vector<std::uint8_t> bytes;
        std::string text;
    };
    const Case cases[] = {
        {{}, ""},
        {{0x02, 0x31, 0x0D, 0x0A}, "<STX>1<CR><LF>"},
        {{0x09}, "<0x09>"},
        {{0x11}, "<DC1>"},
        {{0x13}, "<DC3>"},
        {{0x20}, " "},
        {{0x7F}, "<DEL>"},
        {{0x80, 0x85, 0x9F}, "<0x80><0x85><0x9F>"},
        {{0x3C, 0x5C, 0x3E, 0x7E}, "<\\>~"},
        {{0xA0, 0xE9, 0xFF}, "\xC2\xA0\xC3\xA9\xC3\xBF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Escapes::hex(c.bytes));
        EXPECT_EQ(Escapes::visible(c.bytes), c.text);
    }
}

TEST(Escapes, EveryControlByteHasItsDisplayNameAndDecodesBack)
{
    std::vector<std::uint8_t> controls;
    for (int byte = 0x00; byte < 0x20; ++byte) {
        controls.push_back(static_cast<std::uint8_t>(byte));
    }
    controls.push_back(0x7F);
    const std::string shown = "<NUL><SOH><STX><ETX><EOT><ENQ><ACK><BEL><BS><0x09><LF><VT><FF><CR><SO><SI>"
                              "<DLE><DC1><DC2><DC3><DC4><NAK><SYN><ETB><CAN><EM><SUB><ESC><FS><GS><RS><US><DEL>";
    EXPECT_EQ(Escapes::visible(controls), shown);
    EXPECT_EQ(Escapes::decode(shown), controls);
}

TEST(Escapes, VisibleIsNoInverseOfDecode)
{
    const std::vector<std::uint8_t> typedName = {0x3C, 0x43, 0x52, 0x3E};
    const std::vector<std::uint8_t> carriageReturn = {0x0D};
    EXPECT_EQ(Escapes::visible(typedName), "<CR>");
    EXPECT_EQ(Escapes::visible(carriageReturn), "<CR>");

    const std::vector<std::uint8_t> eAcute = {0xE9};
    EXPECT_EQ(Escapes::decode(Escapes::visible(eAcute)), (std::vector<std::uint8_t>{0xC3, 0xA9}));
}

TEST(Escapes, HexAndLatin1)
{
    EXPECT_EQ(Escapes::hex(std::vector<std::uint8_t>{}), "");
    EXPECT_EQ(Escapes::hex(std::vector<std::uint8_t>{0x00, 0xFF}), "00 FF");
    EXPECT_EQ(Escapes::hex(std::vector<std::uint8_t>{0x02, 0x0D, 0x0A}), "02 0D 0A");

    EXPECT_EQ(Escapes::latin1(std::vector<std::uint8_t>{}), "");
    EXPECT_EQ(Escapes::latin1(std::vector<std::uint8_t>{0x41, 0xE9, 0x0D}), "A\xC3\xA9\r");
    EXPECT_EQ(Escapes::latin1(std::vector<std::uint8_t>{0x00, 0x7F, 0x80, 0xFF}), std::string("\0\x7F\xC2\x80\xC3\xBF", 6));
}

} // namespace
} // namespace tavro
