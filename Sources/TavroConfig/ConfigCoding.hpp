#pragma once

#include "TavroConfig/AppConfig.hpp"
#include "TavroConfig/GeneralSettings.hpp"
#include "TavroConfig/ProfileExport.hpp"
#include "TavroCore/DecodingNode.hpp"
#include "TavroCore/JsonValue.hpp"

namespace tavro {

// The JSON forms of the configuration file and of the profile export file, by the same
// rules as the profiles inside them (ProfileCoding.hpp): a missing or null key takes its
// default, unknown keys are ignored, a bad value anywhere throws DecodingError.
//
//   const auto config = decode<AppConfig>(readJson(text));
//   const auto text = writeJson(encode(config));

template <>
GeneralSettings decode<GeneralSettings>(const DecodingNode& node);
JsonValue encode(const GeneralSettings& settings);

// Every key may be missing: {} reads as AppConfig{}.
template <>
AppConfig decode<AppConfig>(const DecodingNode& node);
JsonValue encode(const AppConfig& config);

// "format", "version" and "devices" are required; their values are not checked.
template <>
ProfileExport decode<ProfileExport>(const DecodingNode& node);
JsonValue encode(const ProfileExport& exported);

} // namespace tavro
