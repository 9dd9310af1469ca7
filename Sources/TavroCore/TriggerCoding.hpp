#pragma once

#include "TavroCore/DecodingNode.hpp"
#include "TavroCore/JsonValue.hpp"
#include "TavroCore/Trigger.hpp"

namespace tavro {

// All three keys of a hot key are required; the codes are unsigned 32-bit.
template <>
HotKeySpec decode<HotKeySpec>(const DecodingNode& node);
JsonValue encode(const HotKeySpec& hotKey);

// A trigger without "id" gets a new random one at every reading.
template <>
Trigger decode<Trigger>(const DecodingNode& node);
JsonValue encode(const Trigger& trigger);

} // namespace tavro
