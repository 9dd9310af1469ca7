#pragma once

#include "TavroCore/ParseResult.hpp"
#include "TavroCore/Text.hpp"
#include "TavroPlatform/Bytes.hpp"

#include <chrono>
#include <cstdint>
#include <span>

// The codec of a scale's continuous status-word frame: STX, status bytes A, B and C, six
// weight characters, six tare characters, CR and a checksum. Decoding serves the parser,
// encoding the simulated scale. Pure functions, callable from any thread.
namespace tavro::ToledoContinuous {

// One frame as a start-end framing rule (STX ... CR) cuts it: starting with status byte A.
// One leading STX is skipped, because a checksum byte equal to STX makes the framer start
// at the checksum. Only A, B, C and the six weight characters are read; CR, checksum and
// tare are neither needed nor verified. Never fails: a frame of the wrong shape is noMatch
// with its visible text, a scale's range error is deviceError. The reading's raw is the
// frame as given.
ParseResult decode(std::span<const std::uint8_t> frame, const Text& deviceName,
                   std::chrono::system_clock::time_point at);

// The complete 18-byte frame, STX and checksum included. decimals is clamped to 0...5 and
// used both for the decimal code and for scaling. Weight and tare are written as their
// magnitudes rounded half away from zero; a field keeps the last six digits of a longer
// number. Not-a-number counts as 0, and a scaled magnitude beyond the 64-bit range
// (infinity included) is taken as the largest 64-bit integer.
Bytes encode(double value, int decimals, bool unitKg, bool motion, bool net, double tare);

} // namespace tavro::ToledoContinuous
