/*
 * Cuts a stream of bytes into frames by the framing rule. feed appends the new bytes to the
 * buffer, the cutter for the rule takes complete frames off its front, and the unfinished rest
 * waits for the next call. flush hands out that rest on demand. Terminators and markers are not
 * part of the frames that feed returns.
 */
#include "TavroCore/Framer.hpp"

#include "TavroCore/Escapes.hpp"

#include <algorithm>

namespace tavro {

Framer::Framer(FramingRule rule, std::size_t maxBuffer) : rule_(std::move(rule)), maxBuffer_(maxBuffer)
{
    // Reads rule_, as the parameter has been moved from. Decoding once here spares feed the work.
    if (const auto* terminator = std::get_if<FramingRule::Terminator>(&rule_.value)) {
        term_ = Escapes::decode(terminator->terminator.str());
    } else if (const auto* markers = std::get_if<FramingRule::StartEnd>(&rule_.value)) {
        start_ = Escapes::decode(markers->start.str());
        term_ = Escapes::decode(markers->end.str());
    }
}

std::vector<Bytes> Framer::feed(std::span<const std::uint8_t> bytes)
{
    // Taken before the append, since cutAtTerminators needs to know where the new bytes begin.
    const std::size_t heldBefore = buffer_.size();
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());

    std::vector<Bytes> frames;
    if (std::holds_alternative<FramingRule::Terminator>(rule_.value)) {
        cutAtTerminators(frames, heldBefore);
    } else if (std::holds_alternative<FramingRule::StartEnd>(rule_.value)) {
        cutBetweenMarkers(frames);
    } else if (const auto* fixed = std::get_if<FramingRule::FixedLength>(&rule_.value)) {
        cutFixedLength(frames, fixed->length);
    }
    // An idle-gap rule cuts nothing: its owner flushes after the silence.

    if (buffer_.size() > maxBuffer_) {
        // Comes after the cutting, so just the unfinished rest counts against the limit. It is
        // dropped whole, while frames already cut are still returned.
        buffer_.clear();
        ++overflowCount_;
    }
    return frames;
}

void Framer::cutAtTerminators(std::vector<Bytes>& frames, std::size_t heldBefore)
{
    // With no terminator nothing is cut; the bytes gather until a flush or an overflow.
    if (term_.empty()) {
        return;
    }
    // What was held before holds no whole terminator, so the first one can begin no earlier
    // than where it would end in the new bytes; this keeps byte-by-byte feeding linear.
    const std::size_t resume = heldBefore + 1 > term_.size() ? heldBefore + 1 - term_.size() : 0;
    std::size_t frameStart = 0;
    // With CR LF as terminator and 5 bytes held, the search resumes at 4, where a held CR may be
    // waiting for its LF. After a cut, frameStart takes over.
    while (const auto at = find(term_, buffer_, std::max(frameStart, resume))) {
        // With CR as terminator, "A\r\nB\r" leaves "\nB" as the second piece, trimmed to "B". Two
        // terminators in a row yield an empty frame.
        frames.push_back(trimLoneNewlines(std::span(buffer_).subspan(frameStart, *at - frameStart)));
        frameStart = *at + term_.size();
    }
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(frameStart));
}

void Framer::cutBetweenMarkers(std::vector<Bytes>& frames)
{
    if (start_.empty()) {
        buffer_.clear();
        return;
    }
    // Stays valid through the loop because the buffer is not changed before the erase at the end.
    const auto begin = buffer_.begin();
    std::size_t consumed = 0; // everything before this is cut or skipped
    std::size_t keepFrom = 0;
    while (true) {
        const auto startAt = find(start_, buffer_, consumed);
        if (!startAt) {
            // A start marker may be arriving in pieces.
            keepFrom = buffer_.size() - std::min(buffer_.size() - consumed, start_.size());
            break;
        }
        const std::size_t content = *startAt + start_.size();
        // Searching behind the start marker lets both markers be the same. An empty end marker is
        // not found, so the bytes are held.
        const auto endAt = find(term_, buffer_, content);
        if (!endAt) {
            // Drops the noise before the marker but keeps the marker itself, so that the next call
            // finds it again.
            keepFrom = *startAt;
            break;
        }
        frames.emplace_back(begin + static_cast<std::ptrdiff_t>(content), begin + static_cast<std::ptrdiff_t>(*endAt));
        consumed = *endAt + term_.size();
    }
    buffer_.erase(begin, begin + static_cast<std::ptrdiff_t>(keepFrom));
}

void Framer::cutFixedLength(std::vector<Bytes>& frames, std::int64_t length)
{
    // Lengths below 2, negative ones included, count as 1, so the loop below moves forward.
    const std::size_t size = length < 2 ? 1 : static_cast<std::size_t>(length);
    const auto begin = buffer_.begin();
    std::size_t at = 0;
    // For size 4 and 10 bytes held, this cuts two frames and leaves 2 bytes.
    while (buffer_.size() - at >= size) {
        frames.emplace_back(begin + static_cast<std::ptrdiff_t>(at), begin + static_cast<std::ptrdiff_t>(at + size));
        at += size;
    }
    buffer_.erase(begin, begin + static_cast<std::ptrdiff_t>(at));
}

std::optional<Bytes> Framer::flush()
{
    if (buffer_.empty()) {
        return std::nullopt;
    }
    Bytes rest;
    // Empties the buffer, so a second flush returns nullopt.
    rest.swap(buffer_);
    if (std::holds_alternative<FramingRule::StartEnd>(rule_.value)) {
        // Removes the start marker and what precedes it; a rest without one is returned whole. A
        // rest of just the marker gives an empty frame, not nullopt.
        if (const auto at = find(start_, rest, 0)) {
            rest.erase(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(*at + start_.size()));
        }
    }
    return rest;
}

Bytes Framer::trimLoneNewlines(std::span<const std::uint8_t> bytes)
{
    const auto isNewline = [](std::uint8_t byte) { return byte == 0x0D || byte == 0x0A; };
    const auto first = std::find_if_not(bytes.begin(), bytes.end(), isNewline);
    // The backward search stops at first, so input of newlines alone gives an empty result.
    // Newlines between other bytes stay.
    const auto last = std::find_if_not(bytes.rbegin(), std::make_reverse_iterator(first), isNewline).base();
    return Bytes(first, last);
}

std::optional<std::size_t> Framer::find(std::span<const std::uint8_t> pattern, std::span<const std::uint8_t> bytes,
                                        std::size_t from)
{
    // An empty pattern counts as not found, where std::search would match at once. Testing from
    // against the size first keeps the unsigned subtraction from wrapping.
    if (pattern.empty() || from > bytes.size() || pattern.size() > bytes.size() - from) {
        return std::nullopt;
    }
    const auto at = std::search(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.end(), pattern.begin(), pattern.end());
    if (at == bytes.end()) {
        return std::nullopt;
    }
    // Counted from the start of bytes, not from the search position.
    return static_cast<std::size_t>(at - bytes.begin());
}

} // namespace tavro
