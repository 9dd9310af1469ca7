#pragma once

#include "TavroCore/DecodingNode.hpp"
#include "TavroCore/JsonValue.hpp"
#include "TavroCore/OutputRule.hpp"

namespace tavro {

template <>
TypingOutput decode<TypingOutput>(const DecodingNode& node);
JsonValue encode(const TypingOutput& typing);

template <>
CSVOutput decode<CSVOutput>(const DecodingNode& node);
JsonValue encode(const CSVOutput& csv);

template <>
AppleEventsOutput decode<AppleEventsOutput>(const DecodingNode& node);
JsonValue encode(const AppleEventsOutput& appleEvents);

// The limits keep their digits: "0.1" reads as one tenth and writes back as 0.1.
template <>
FilterRule decode<FilterRule>(const DecodingNode& node);
JsonValue encode(const FilterRule& filter);

// Unlike a new OutputRule, an object without "typing" means the device types nothing;
// that is how a profile with typing switched off is stored.
template <>
OutputRule decode<OutputRule>(const DecodingNode& node);
JsonValue encode(const OutputRule& output);

} // namespace tavro
