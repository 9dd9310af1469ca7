// The framer with every rule on any byte stream, cut into chunks at random.
//
// Input: one line naming the rule by its first letter, with its markers in the escape
// notation after a blank ("terminator \r\n", "startEnd <STX> <ETX>", "fixedLength 3",
// "idleGap"), then the stream.
#include "Fuzz/FuzzCheck.hpp"
#include "Fuzz/FuzzInput.hpp"

#include "TavroCore/Escapes.hpp"
#include "TavroCore/Framer.hpp"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

using namespace tavro;

namespace {

FramingRule ruleOf(std::string_view line)
{
    const auto blank = line.find(' ');
    const auto arguments = blank == std::string_view::npos ? std::string_view() : line.substr(blank + 1);
    switch (line.empty() ? 'i' : line.front()) {
    case 't': return FramingRule::Terminator{arguments};
    case 's': {
        const auto split = std::min(arguments.find(' '), arguments.size());
        const auto end = arguments.substr(std::min(split + 1, arguments.size()));
        return FramingRule::StartEnd{arguments.substr(0, split), end};
    }
    case 'f': {
        std::int64_t length = 0;
        std::from_chars(arguments.data(), arguments.data() + arguments.size(), length);
        return FramingRule::FixedLength{length};
    }
    default: return FramingRule::IdleGap{100};
    }
}

struct Outcome {
    std::vector<Bytes> frames;
    std::optional<Bytes> rest;
    std::uint64_t overflows = 0;
    friend bool operator==(const Outcome&, const Outcome&) = default;
};

// Feeds the stream in the given chunks and flushes at the end. After every feed, at most
// maxBuffer bytes are pending, and the overflow count grows by one at most.
Outcome run(const FramingRule& rule, std::span<const std::uint8_t> stream, const std::vector<std::size_t>& chunks,
            std::size_t maxBuffer)
{
    Framer framer(rule, maxBuffer);
    Outcome outcome;
    std::size_t at = 0;
    for (const auto size : chunks) {
        const auto before = framer.overflowCount();
        for (auto& frame : framer.feed(stream.subspan(at, size))) {
            outcome.frames.push_back(std::move(frame));
        }
        at += size;
        FUZZ_CHECK(framer.overflowCount() - before <= 1);
        auto copy = framer;
        FUZZ_CHECK(copy.flush().value_or(Bytes()).size() <= maxBuffer);
    }
    outcome.overflows = framer.overflowCount();
    outcome.rest = framer.flush();
    FUZZ_CHECK(!framer.flush());
    return outcome;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::InputLines input(data, size);
    const FramingRule rule = ruleOf(input.line());
    const auto stream = input.restBytes();
    const auto seed = fuzz::seedOf({data, size});
    constexpr auto unlimited = std::numeric_limits<std::size_t>::max();

    // Without a limit, the frames do not depend on how the stream arrives.
    const Outcome whole = run(rule, stream, {stream.size()}, unlimited);
    FUZZ_CHECK(run(rule, stream, std::vector<std::size_t>(stream.size(), 1), unlimited) == whole);
    FUZZ_CHECK(run(rule, stream, fuzz::randomChunks(stream.size(), seed), unlimited) == whole);

    // With a small limit the pending bytes stay bounded (checked in run), and a stream that
    // never overflows it gives the same frames.
    const Outcome bounded = run(rule, stream, fuzz::randomChunks(stream.size(), seed * 31 + 7), 1 + seed % 48);
    if (bounded.overflows == 0) {
        FUZZ_CHECK(bounded == whole);
    }

    // What each rule promises of its frames.
    if (const auto* terminator = std::get_if<FramingRule::Terminator>(&rule.value)) {
        const Bytes term = Escapes::decode(terminator->terminator.str());
        for (const auto& frame : whole.frames) {
            FUZZ_CHECK(Framer::trimLoneNewlines(frame) == frame);
            FUZZ_CHECK(!Framer::find(term, frame, 0));
        }
    } else if (const auto* markers = std::get_if<FramingRule::StartEnd>(&rule.value)) {
        const Bytes end = Escapes::decode(markers->end.str());
        for (const auto& frame : whole.frames) {
            FUZZ_CHECK(!Framer::find(end, frame, 0));
        }
    } else if (const auto* fixed = std::get_if<FramingRule::FixedLength>(&rule.value)) {
        const std::size_t length = fixed->length < 2 ? 1 : static_cast<std::size_t>(fixed->length);
        Bytes joined;
        for (const auto& frame : whole.frames) {
            FUZZ_CHECK(frame.size() == length);
            joined.insert(joined.end(), frame.begin(), frame.end());
        }
        const Bytes rest = whole.rest.value_or(Bytes());
        joined.insert(joined.end(), rest.begin(), rest.end());
        FUZZ_CHECK(joined == Bytes(stream.begin(), stream.end()));
    } else {
        FUZZ_CHECK(whole.frames.empty());
        FUZZ_CHECK(whole.rest.value_or(Bytes()) == Bytes(stream.begin(), stream.end()));
    }
    return 0;
}
