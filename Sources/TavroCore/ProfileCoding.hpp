#pragma once

#include "TavroCore/DecodingNode.hpp"
#include "TavroCore/DeviceProfile.hpp"
#include "TavroCore/JsonValue.hpp"
#include "TavroCore/OutputRuleCoding.hpp"
#include "TavroCore/TriggerCoding.hpp"

namespace tavro {

// The stored JSON form of a device profile and of everything in it. Reading is tolerant:
// a missing or null key takes its default and unknown keys are ignored, but a bad value
// is never replaced by a default; it throws DecodingError, and the first failure in field
// order is the one reported. Writing is complete: every field, an optional without a
// value left out, lists always. Writing and reading back gives an equal value.
//
//   const auto document = readJson(fileText);
//   const auto profile = decode<DeviceProfile>(document);
//   const auto text = writeJson(encode(profile));

// Without "id" a profile gets a new random one at every reading; only "parse" is required.
template <>
DeviceProfile decode<DeviceProfile>(const DecodingNode& node);
JsonValue encode(const DeviceProfile& profile);

// "type" is "serial" or "tcp"; any other text fails with "unbekannte Quelle <type>".
template <>
SourceKind decode<SourceKind>(const DecodingNode& node);
JsonValue encode(const SourceKind& source);

// An empty object is a match without criteria, which differs from no match at all.
template <>
PortMatch decode<PortMatch>(const DecodingNode& node);
JsonValue encode(const PortMatch& match);

template <>
SerialSettings decode<SerialSettings>(const DecodingNode& node);
JsonValue encode(const SerialSettings& settings);

// "type" is "terminator", "startEnd", "fixedLength" or "idleGap"; any other text fails
// with "unbekannter Rahmentyp <type>".
template <>
FramingRule decode<FramingRule>(const DecodingNode& node);
JsonValue encode(const FramingRule& framing);

template <>
ParseRule decode<ParseRule>(const DecodingNode& node);
JsonValue encode(const ParseRule& rule);

} // namespace tavro
