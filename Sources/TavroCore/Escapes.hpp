#pragma once

#include "TavroPlatform/Bytes.hpp"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// The escape notation in which users write byte strings (terminators, markers, commands,
// test lines), and the renderings of received and sent bytes for display. Pure functions,
// callable from any thread.
namespace tavro::Escapes {

// Text in the escape notation to bytes: \r \n \t \e \0 \\ \< and \xHH, control-character
// names in angle brackets in any case (<CR>, <stx>), bytes as <0xHH>; everything else,
// including a backslash or "<" that begins no escape, as its UTF-8 bytes.
Bytes decode(std::string_view text);

// Bytes for display: printable ASCII as is, named control bytes as <CR>, other bytes below
// 0xA0 as <0xHH>, 0xA0 to 0xFF as their Latin-1 character (UTF-8 encoded).
std::string visible(std::span<const std::uint8_t> bytes);

// Each byte as two upper-case hexadecimal digits, separated by single blanks.
std::string hex(std::span<const std::uint8_t> bytes);

// Byte n as the character U+00nn, one character per byte (UTF-8 encoded).
std::string latin1(std::span<const std::uint8_t> bytes);

} // namespace tavro::Escapes
