#pragma once

#include "TavroCore/DecodingNode.hpp"
#include "TavroCore/DeviceTemplate.hpp"

namespace tavro {

// The template file's form. Read like a profile: a missing or null key takes its default,
// unknown keys are ignored, and a bad value anywhere throws DecodingError. "id", "name"
// and "parse" are required; "serial", "framing", "parse" and the triggers have exactly
// their profile form, and a trigger without "id" gets a new random one. Nothing else is
// checked: duplicate ids, empty names and patterns that do not compile are kept as read.
template <>
DeviceTemplate decode<DeviceTemplate>(const DecodingNode& node);

// Only "line" is required.
template <>
TemplateExample decode<TemplateExample>(const DecodingNode& node);

} // namespace tavro
