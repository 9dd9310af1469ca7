#pragma once

#include "TavroPlatform/Bytes.hpp"

#include <string>
#include <string_view>
#include <vector>

// How a simulated instrument cuts the bytes it receives into commands, and how its
// replies become bytes again.
namespace tavro::SimCommands {

// Takes every complete command from the front of inbuf, in order, and leaves the rest.
// Single-character models: every byte but CR and LF is a command. Others: first ESC
// and the byte after it, while inbuf starts with ESC (CR and LF right after are dropped);
// then each non-empty run of bytes before a CR or LF. Commands are the Latin-1 text of
// their bytes (UTF-8 encoded), otherwise unchanged.
std::vector<std::string> take(Bytes& inbuf, bool singleCharCommands);

// ASCII letters to upper case. The commands compared after upper-casing are all ASCII,
// and no other Latin-1 letter upper-cases to an ASCII one, so this matches full case
// mapping for every decision the models take.
std::string upperCased(std::string_view command);

// A UTF-8 line as the instrument sends it: each character below U+0100 as that byte,
// any other character (and any byte that begins no well-formed sequence) as "?".
Bytes encodeLine(std::string_view line);

} // namespace tavro::SimCommands
