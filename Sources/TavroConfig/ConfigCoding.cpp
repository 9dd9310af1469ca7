/*
 * Translates the general settings, the whole configuration and the profile export between their
 * structs and JSON. Decoding reads key by key and hands nested values to the decoder of their own
 * type; encoding builds an object under the same keys. The two configuration types fill gaps with
 * defaults, while the export requires its keys.
 */
#include "TavroConfig/ConfigCoding.hpp"

#include "TavroCore/JsonEncoding.hpp"
#include "TavroCore/ProfileCoding.hpp"

namespace tavro {

namespace {

JsonValue encodeProfiles(const std::vector<DeviceProfile>& profiles)
{
    // encode is overloaded, so its bare name would not tell a template parameter which function is
    // meant; the lambda picks the one for profiles.
    return encodeArray(profiles, [](const DeviceProfile& profile) { return encode(profile); });
}

} // namespace

template <>
GeneralSettings decode<GeneralSettings>(const DecodingNode& node)
{
    node.object();
    GeneralSettings settings;
    // The fallbacks are the values of the freshly built settings, so the defaults are stated in
    // the struct alone: for a missing key, value_or() hands the field its own value back.
    settings.showValueInMenuBar = node.optionalBool("showValueInMenuBar").value_or(settings.showValueInMenuBar);
    settings.launchAtLogin = node.optionalBool("launchAtLogin").value_or(settings.launchAtLogin);
    settings.typingPaused = node.optionalBool("typingPaused").value_or(settings.typingPaused);
    settings.language = node.optionalText("language").value_or(settings.language);
    return settings;
}

JsonValue encode(const GeneralSettings& settings)
{
    return JsonValue::Object{
        {"showValueInMenuBar", settings.showValueInMenuBar},
        {"launchAtLogin", settings.launchAtLogin},
        {"typingPaused", settings.typingPaused},
        {"language", encodeText(settings.language)},
    };
}

template <>
AppConfig decode<AppConfig>(const DecodingNode& node)
{
    node.object();
    AppConfig config;
    // A file without a version counts as the current one, 1; any other number is kept as read, so
    // a later save writes the same number again.
    config.version = node.optionalInt64("version").value_or(AppConfig::currentVersion);
    config.devices = node.optionalArray("devices", decode<DeviceProfile>).value_or(std::vector<DeviceProfile>{});
    config.general = node.optional("general", decode<GeneralSettings>).value_or(GeneralSettings{});
    return config;
}

JsonValue encode(const AppConfig& config)
{
    return JsonValue::Object{
        {"version", encodeInteger(config.version)},
        {"devices", encodeProfiles(config.devices)},
        {"general", encode(config.general)},
    };
}

template <>
ProfileExport decode<ProfileExport>(const DecodingNode& node)
{
    node.object();
    ProfileExport exported;
    exported.format = node.requiredText("format");
    exported.version = node.requiredInt64("version");
    exported.devices = node.requiredArray("devices", decode<DeviceProfile>);
    return exported;
}

JsonValue encode(const ProfileExport& exported)
{
    return JsonValue::Object{
        {"format", encodeText(exported.format)},
        {"version", encodeInteger(exported.version)},
        {"devices", encodeProfiles(exported.devices)},
    };
}

} // namespace tavro
