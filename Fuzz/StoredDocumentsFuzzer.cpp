// Every stored document on any text: read as a device profile, a configuration file, a
// profile export and a device template. What reads is written and must read back equal;
// what does not read fails with a decoding error, never otherwise.
#include "Fuzz/ReadBack.hpp"

#include "TavroConfig/ConfigCoding.hpp"
#include "TavroConfig/ConfigStore.hpp"
#include "TavroCore/DeviceTemplateCoding.hpp"
#include "TavroCore/ProfileCoding.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

using namespace tavro;

namespace {

template <class T>
std::optional<T> decoded(const JsonValue& document)
{
    try {
        return decode<T>(document);
    } catch (const DecodingError& error) {
        FUZZ_CHECK(fuzz::isUtf8(error.what()));
        return std::nullopt;
    }
}

template <class T>
void checkReadsBack(const T& value)
{
    fuzz::checkReadsBack(value, [](const T& read) { return encode(read); }, decode<T>);
}

template <class T>
void checkReadsBackAs(const JsonValue& document)
{
    if (const auto value = decoded<T>(document)) {
        checkReadsBack(*value);
    }
}

// A template is never written, but the profile made from it is, and it carries the
// template's line settings, framing, parse rule and commands.
void checkTemplate(const JsonValue& document)
{
    if (const auto deviceTemplate = decoded<DeviceTemplate>(document)) {
        checkReadsBack(deviceTemplate->makeProfile(std::nullopt, SourceKind::Serial{"/dev/ttyUSB0"}));
    }
}

// Importing takes the file's bytes as they come and fails only with a decoding error; it
// gives the export's profiles, each with a new id (and a trigger stored without one gets
// a new one at every reading).
void checkImport(std::span<const std::uint8_t> bytes, const std::optional<JsonValue>& document)
{
    std::optional<std::vector<DeviceProfile>> imported;
    try {
        imported = ConfigStore::importProfiles(Bytes(bytes.begin(), bytes.end()));
    } catch (const DecodingError& error) {
        FUZZ_CHECK(fuzz::isUtf8(error.what()));
    }
    const auto exported = document ? decoded<ProfileExport>(*document) : std::nullopt;
    FUZZ_CHECK(imported.has_value() == exported.has_value());
    if (!imported) {
        return;
    }
    FUZZ_CHECK(imported->size() == exported->devices.size());
    for (std::size_t i = 0; i < imported->size(); ++i) {
        auto profile = (*imported)[i];
        const auto& expected = exported->devices[i];
        profile.id = expected.id;
        FUZZ_CHECK(profile.triggers.size() == expected.triggers.size());
        for (std::size_t k = 0; k < profile.triggers.size(); ++k) {
            profile.triggers[k].id = expected.triggers[k].id;
        }
        FUZZ_CHECK(profile == expected);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::optional<JsonValue> document;
    try {
        document = readJson(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const JsonSyntaxError&) {
    }
    checkImport({data, size}, document);
    if (!document) {
        return 0;
    }
    checkReadsBackAs<DeviceProfile>(*document);
    checkReadsBackAs<AppConfig>(*document);
    checkReadsBackAs<ProfileExport>(*document);
    checkTemplate(*document);
    return 0;
}
