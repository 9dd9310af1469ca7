/*
 * Feeds chunks of bytes to a Framer under each kind of framing rule and checks the frames cut per
 * chunk, what flush returns afterwards and the overflow count. Tables are written in hex: bytes
 * converts the input, framesText converts the resulting frames back, and check runs one row
 * through a new Framer. The overflow tests drive the Framer themselves, because check requires a
 * count of zero. The static helpers for trimming and searching are tested on their own at the end.
 */
#include "TavroCore/Framer.hpp"

#include "TavroCore/Escapes.hpp"

#include <gtest/gtest.h>

#include <charconv>
#include <optional>
#include <string>
#include <vector>

namespace tavro {
namespace {

// "31 0D 0A" to its bytes.
Bytes bytes(std::string_view hex)
{
    Bytes result;
    // Each step covers two digits and a space: "31 0D" has five characters, so pairs are read at 0
    // and 3. Writing the bound as at + 1 also keeps an empty string from wrapping the unsigned
    // size below zero.
    for (std::size_t at = 0; at + 1 < hex.size(); at += 3) {
        std::uint8_t byte = 0;
        std::from_chars(hex.data() + at, hex.data() + at + 2, byte, 16);
        result.push_back(byte);
    }
    return result;
}

// Each frame in brackets, so that "" is no frame and "[]" one empty frame.
std::string framesText(const std::vector<Bytes>& frames)
{
    std::string text;
    for (const auto& frame : frames) {
        text += "[" + Escapes::hex(frame) + "]";
    }
    return text;
}

// A row holds one entry in framesPerChunk for each chunk, with "" where the chunk completes no
// frame. In flushed, an empty string differs from no value: it means flush returns a frame without
// bytes.
struct Case {
    const char* name;
    FramingRule rule;
    std::vector<std::string> chunks;
    std::vector<std::string> framesPerChunk;
    std::optional<std::string> flushed; // nothing when nothing is pending
};

void check(const Case& c)
{
    SCOPED_TRACE(c.name);
    // An ASSERT leaves this function at once, so a row with mismatched lists cannot index past the
    // end below; the caller still goes on to the next row.
    ASSERT_EQ(c.chunks.size(), c.framesPerChunk.size());
    Framer framer(c.rule);
    for (std::size_t i = 0; i < c.chunks.size(); ++i) {
        EXPECT_EQ(framesText(framer.feed(bytes(c.chunks[i]))), c.framesPerChunk[i]) << "chunk " << i;
    }
    const auto flushed = framer.flush();
    EXPECT_EQ(flushed.has_value(), c.flushed.has_value());
    // The EXPECT above does not stop on failure, so both optionals are tested before they are
    // dereferenced.
    if (flushed && c.flushed) {
        EXPECT_EQ(Escapes::hex(*flushed), *c.flushed);
    }
    EXPECT_FALSE(framer.flush()) << "a flush leaves nothing pending";
    EXPECT_EQ(framer.overflowCount(), 0u);
}

TEST(Framer, Terminator)
{
    const FramingRule::Terminator crlf{"\\r\\n"};
    // With AAB fed as 41 41 41 42, the third A breaks the first partial match but still belongs to
    // a later one, so the search has to resume at the second A, leaving [41] as the frame. In the
    // CR case the 0A after each CR starts the next frame and is trimmed there, while the last 0A
    // has no frame to join and comes out of flush as it is.
    const Case cases[] = {
        {"frame, then its terminator", crlf, {"31 0D 0A 32", "0D 0A"}, {"[31]", "[32]"}, std::nullopt},
        {"two terminators give empty frames", crlf, {"0D 0A 0D 0A"}, {"[][]"}, std::nullopt},
        {"terminator split across chunks", crlf, {"31 32 0D", "0A 33"}, {"", "[31 32]"}, "33"},
        {"terminator split in three", FramingRule::Terminator{"<ETX><EOT><ETB>"}, {"31 03", "04", "17 32 03 04 17"}, {"", "", "[31][32]"}, std::nullopt},
        {"self-overlapping terminator fed bytewise", FramingRule::Terminator{"AAB"}, {"41", "41", "41", "42"}, {"", "", "", "[41]"}, std::nullopt},
        {"CR and LF trimmed at the ends only", FramingRule::Terminator{"<ETX>"}, {"0D 0A 31 32 0D 0A 03 0A 31 0D 32 03"}, {"[31 32][31 0D 32]"}, std::nullopt},
        {"CR terminator on CR LF lines", FramingRule::Terminator{"\\r"}, {"31 32 0D 0A 33 34 0D 0A"}, {"[31 32][33 34]"}, "0A"},
        {"remainder is flushed untrimmed", crlf, {"0D 31 0D"}, {""}, "0D 31 0D"},
        {"empty terminator cuts nothing", FramingRule::Terminator{""}, {"31 0D 0A"}, {""}, "31 0D 0A"},
    };
    for (const auto& c : cases) {
        check(c);
    }
}

TEST(Framer, StartEnd)
{
    const FramingRule::StartEnd stxEtx{"<STX>", "<ETX>"};
    // While no start marker has been found, as many trailing bytes stay pending as the marker is
    // long, since it may be split across chunks: a one-byte start keeps 42 of 41 42, a two-byte
    // start keeps 44 02, and an empty start keeps nothing. Once a start is found, its frame is
    // open even without content, which is why a flush right after it gives an empty frame.
    const Case cases[] = {
        {"frame, then a pending start", stxEtx, {"41 02 31 03 42 02 32", "03"}, {"[31]", "[32]"}, std::nullopt},
        {"empty frame", stxEtx, {"02 03"}, {"[]"}, std::nullopt},
        {"bytes outside the markers are skipped", stxEtx, {"02 31 03 58 59 02 32 03 5A"}, {"[31][32]"}, "5A"},
        {"a second start is content", stxEtx, {"02 31 02 32 03"}, {"[31 02 32]"}, std::nullopt},
        {"no trimming", stxEtx, {"02 0D 31 0A 03"}, {"[0D 31 0A]"}, std::nullopt},
        {"same start and end", FramingRule::StartEnd{"<STX>", "<STX>"}, {"02 31 02 02 32 02"}, {"[31][32]"}, std::nullopt},
        {"two-byte start not found keeps its length", FramingRule::StartEnd{"<STX><ETX>", "<EOT>"}, {"41 42 43 44 02"}, {""}, "44 02"},
        {"start split across chunks", FramingRule::StartEnd{"<STX><STX>", "<ETX>"}, {"41 02", "02 31 03"}, {"", "[31]"}, std::nullopt},
        {"flush after the start marker", stxEtx, {"41 02 31 32"}, {""}, "31 32"},
        {"flush without a start keeps the last byte", stxEtx, {"41 42"}, {""}, "42"},
        {"flush right after the start marker", stxEtx, {"41 02"}, {""}, ""},
        {"empty end marker ends nothing", FramingRule::StartEnd{"<STX>", ""}, {"41 02 31 03"}, {""}, "31 03"},
        {"empty start marker discards everything", FramingRule::StartEnd{"", "<ETX>"}, {"31 03 32"}, {""}, std::nullopt},
    };
    for (const auto& c : cases) {
        check(c);
    }
}

TEST(Framer, FixedLengthAndIdleGap)
{
    // Lengths below 1 act like 1. Under IdleGap neither CR LF nor a chunk boundary cuts, so both
    // chunks come out of flush joined.
    const Case cases[] = {
        {"three-byte frames", FramingRule::FixedLength{3}, {"01 02 03 04 05 06 07"}, {"[01 02 03][04 05 06]"}, "07"},
        {"frame across chunks", FramingRule::FixedLength{3}, {"01 02", "03 04"}, {"", "[01 02 03]"}, "04"},
        {"length 0 gives single bytes", FramingRule::FixedLength{0}, {"01 02"}, {"[01][02]"}, std::nullopt},
        {"length 1 gives single bytes", FramingRule::FixedLength{1}, {"01 02"}, {"[01][02]"}, std::nullopt},
        {"negative length gives single bytes", FramingRule::FixedLength{-5}, {"01 02"}, {"[01][02]"}, std::nullopt},
        {"idle gap cuts only on flush", FramingRule::IdleGap{200}, {"31 0D 0A", "32"}, {"", ""}, "31 0D 0A 32"},
    };
    for (const auto& c : cases) {
        check(c);
    }
}

TEST(Framer, DropsPendingBytesBeyondTheLimit)
{
    const FramingRule rules[] = {
        FramingRule::Terminator{"\\r\\n"}, FramingRule::Terminator{""}, FramingRule::StartEnd{"<STX>", "<ETX>"},
        FramingRule::IdleGap{100}};
    for (const auto& rule : rules) {
        SCOPED_TRACE(rule.value.index());
        const bool startEnd = std::holds_alternative<FramingRule::StartEnd>(rule.value);
        // Everything fed stays pending: 0x31 is no marker, and a start-end frame is opened.
        Bytes full(4096, 0x31);
        if (startEnd) {
            // The start marker counts towards the limit although it is not part of the frame: 4096
            // bytes fit, one more overflows, and a flush at the limit returns 4095.
            full.front() = 0x02;
        }

        Framer framer(rule);
        EXPECT_TRUE(framer.feed(full).empty());
        EXPECT_EQ(framer.overflowCount(), 0u) << "exactly the limit stays";
        const Bytes one = {0x31};
        EXPECT_TRUE(framer.feed(one).empty());
        EXPECT_EQ(framer.overflowCount(), 1u);
        EXPECT_FALSE(framer.flush()) << "the dropped bytes are gone";

        // A second Framer is needed because the first has already lost its bytes; this one shows
        // that a buffer exactly at the limit can still be flushed.
        Framer kept(rule);
        kept.feed(full);
        const auto flushed = kept.flush();
        ASSERT_TRUE(flushed);
        EXPECT_EQ(flushed->size(), startEnd ? 4095u : 4096u);
    }
}

TEST(Framer, ReturnsFramesCutBeforeAnOverflow)
{
    // The limit applies to what is pending after cutting, not to the chunk.
    auto chunk = bytes("31 0D 0A");
    // The chunk now has 4099 bytes, more than the limit, but cutting "31 0D 0A" leaves exactly
    // 4096 pending. The byte pushed later makes that 4097.
    chunk.resize(chunk.size() + 4096, 0x32);
    Framer atLimit(FramingRule::Terminator{"\\r\\n"});
    EXPECT_EQ(framesText(atLimit.feed(chunk)), "[31]");
    EXPECT_EQ(atLimit.overflowCount(), 0u);

    chunk.push_back(0x32);
    Framer overLimit(FramingRule::Terminator{"\\r\\n"});
    EXPECT_EQ(framesText(overLimit.feed(chunk)), "[31]");
    EXPECT_EQ(overLimit.overflowCount(), 1u);
    EXPECT_FALSE(overLimit.flush());

    // The earlier drop emptied the buffer, so the same chunk gives [31] again with no old 32 bytes
    // in front.
    EXPECT_EQ(framesText(overLimit.feed(chunk)), "[31]");
    EXPECT_EQ(overLimit.overflowCount(), 2u) << "one count per drop";
}

TEST(Framer, TrimLoneNewlines)
{
    // Whole runs of CR and LF go from both ends, in whatever order they stand, so input made only
    // of them becomes empty. A CR between other bytes stays, and so does a leading space (20).
    const std::pair<const char*, const char*> cases[] = {
        {"", ""}, {"0D 0A 0D", ""}, {"31", "31"}, {"0A 31 0D 32 0D 0A 0D", "31 0D 32"}, {"20 31 0D", "20 31"},
    };
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(Escapes::hex(Framer::trimLoneNewlines(bytes(in))), out) << in;
    }
}

TEST(Framer, Find)
{
    struct Case {
        const char* pattern;
        const char* bytes;
        std::size_t from;
        std::optional<std::size_t> at;
    };
    // The result counts from the start of the bytes, not from the offset: searching from 2 finds
    // the second pair at 3. An offset at or past the end finds nothing, and an empty pattern
    // matches nowhere, unlike with std::string::find.
    const Case cases[] = {
        {"0D 0A", "31 0D 0A 0D 0A", 0, 1},
        {"0D 0A", "31 0D 0A 0D 0A", 2, 3},
        {"0D 0A", "31 0D 0A 0D 0A", 4, std::nullopt},
        {"31", "31", 0, 0},
        {"31", "31", 1, std::nullopt},
        {"31", "31", 5, std::nullopt},
        {"", "31", 0, std::nullopt},
        {"31 32", "31", 0, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Framer::find(bytes(c.pattern), bytes(c.bytes), c.from), c.at) << c.pattern << " in " << c.bytes << " from " << c.from;
    }
}

} // namespace
} // namespace tavro
