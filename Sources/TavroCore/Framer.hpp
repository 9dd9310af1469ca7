#pragma once

#include "TavroCore/FramingRule.hpp"
#include "TavroPlatform/Bytes.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tavro {

// Cuts a device's byte stream, which arrives in chunks of any size, into frames (one message
// each) by a framing rule, holding the bytes of the frame still incomplete. A value owned and
// used by one thread at a time.
class Framer {
public:
    // Decodes the rule's markers once. At most maxBuffer bytes stay pending after a feed.
    explicit Framer(FramingRule rule, std::size_t maxBuffer = 4096);

    // Appends the bytes and returns the frames they complete, in stream order; a frame may be
    // empty. Terminator frames lose the CR and LF bytes at their ends, other frames are as
    // received. When more than maxBuffer bytes are still pending after cutting, all of them are
    // dropped and overflowCount() grows by one; the frames cut before are returned all the same.
    std::vector<Bytes> feed(std::span<const std::uint8_t> bytes);

    // The pending bytes as one last frame, untrimmed (for a start-end rule only what follows
    // the first start marker, if there is one), or nothing when none are pending. Leaves
    // nothing pending.
    std::optional<Bytes> flush();

    // How many times pending bytes were dropped for exceeding the limit; it only grows.
    std::uint64_t overflowCount() const { return overflowCount_; }
    const FramingRule& rule() const { return rule_; }

    // The bytes without any CR (0D) and LF (0A) at either end.
    static Bytes trimLoneNewlines(std::span<const std::uint8_t> bytes);

    // The first index at or after from where pattern occurs in bytes. An empty pattern is
    // never found, nor one longer than what remains after from.
    static std::optional<std::size_t> find(std::span<const std::uint8_t> pattern, std::span<const std::uint8_t> bytes,
                                           std::size_t from);

private:
    void cutAtTerminators(std::vector<Bytes>& frames, std::size_t heldBefore);
    void cutBetweenMarkers(std::vector<Bytes>& frames);
    void cutFixedLength(std::vector<Bytes>& frames, std::int64_t length);

    FramingRule rule_;
    std::size_t maxBuffer_;
    Bytes buffer_;
    Bytes term_;  // the terminator, or the end marker of a start-end rule
    Bytes start_; // the start marker of a start-end rule
    std::uint64_t overflowCount_ = 0;
};

} // namespace tavro
