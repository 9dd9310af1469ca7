#include "SampleProfiles.hpp"

#include "TavroConfig/ConfigCoding.hpp"
#include "TavroCore/JsonReader.hpp"
#include "TavroCore/JsonWriter.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <variant>

namespace tavro {
namespace {

using Kind = DecodingError::Kind;

template <class T>
T read(const std::string& text)
{
    const auto document = readJson(text);
    return decode<T>(document);
}

struct Failure {
    Kind kind;
    const char* path;
};

using Edit = std::function<void(AppConfig&)>;

TEST(ConfigCoding, ReadsTheConfigurationTolerantlyAndFailsOnABadValue)
{
    const struct {
        const char* document;
        std::variant<Edit, Failure> expected;
    } cases[] = {
        {"{}", Edit([](AppConfig&) {})},
        {R"({"version": null, "devices": null, "general": null, "comment": "x"})", Edit([](AppConfig&) {})},
        {R"({"general": {"typingPaused": true}})", Edit([](AppConfig& c) { c.general.typingPaused = true; })},
        {R"({"general": {"showValueInMenuBar": null, "language": "de"}})",
         Edit([](AppConfig& c) { c.general.language = "de"; })},
        {R"({"version": 7})", Edit([](AppConfig& c) { c.version = 7; })},
        {R"({"general": {"typingPaused": "yes"}})", Failure{Kind::typeMismatch, "general.typingPaused"}},
        {R"({"version": 1.5})", Failure{Kind::dataCorrupted, "version"}},
        {R"({"devices": {}})", Failure{Kind::typeMismatch, "devices"}},
        {R"({"devices": [{"parse": {"pattern": "p"}}, {"name": "no parse"}]})",
         Failure{Kind::keyNotFound, "devices[1].parse"}},
        {"[]", Failure{Kind::typeMismatch, ""}},
    };
    for (const auto& [document, expected] : cases) {
        SCOPED_TRACE(document);
        if (const auto* edit = std::get_if<Edit>(&expected)) {
            AppConfig want;
            (*edit)(want);
            EXPECT_EQ(read<AppConfig>(document), want);
            continue;
        }
        const auto& failure = std::get<Failure>(expected);
        try {
            read<AppConfig>(document);
            ADD_FAILURE() << "read without failure";
        } catch (const DecodingError& error) {
            EXPECT_EQ(error.kind(), failure.kind) << error.what();
            EXPECT_EQ(pathText(error.path()), failure.path);
        }
    }
}

TEST(ConfigCoding, WritesEveryKeySortedAndReadsItBack)
{
    EXPECT_EQ(writeJson(encode(AppConfig{})), R"({
  "devices": [],
  "general": {
    "language": "system",
    "launchAtLogin": false,
    "showValueInMenuBar": true,
    "typingPaused": false
  },
  "version": 1
}
)");

    const AppConfig rich{
        .version = 7,
        .devices = testing::sampleProfiles(),
        .general = {.showValueInMenuBar = false, .launchAtLogin = true, .typingPaused = true, .language = "en"},
    };
    const auto text = writeJson(encode(rich));
    EXPECT_EQ(read<AppConfig>(text), rich);
    EXPECT_NE(text.find("\"minValue\": 1.50"), std::string::npos) << text;
}

TEST(ConfigCoding, EqualityAndHashCoverTheOrderOfDevices)
{
    const auto profiles = testing::sampleProfiles();
    const AppConfig config{.devices = profiles};
    const AppConfig reversed{.devices = {profiles[1], profiles[0]}};
    EXPECT_NE(config, reversed);
    EXPECT_NE(Hash{}(config), Hash{}(reversed));
    EXPECT_EQ(Hash{}(config), Hash{}(AppConfig{.devices = profiles}));
    EXPECT_NE(config, (AppConfig{.version = 2, .devices = profiles}));
}

TEST(ConfigCoding, ExportFileNeedsItsThreeKeysButNotTheirValues)
{
    const auto exported = read<ProfileExport>(R"({"format": "other", "version": 9, "devices": []})");
    EXPECT_EQ(exported, (ProfileExport{.format = "other", .version = 9}));

    const struct {
        const char* document;
        Kind kind;
        const char* path;
    } failures[] = {
        {R"({"version": 1, "devices": []})", Kind::keyNotFound, "format"},
        {R"({"format": "qx-tavro-profiles", "devices": []})", Kind::keyNotFound, "version"},
        {R"({"format": "qx-tavro-profiles", "version": 1})", Kind::keyNotFound, "devices"},
        {R"({"format": "qx-tavro-profiles", "version": 1, "devices": null})", Kind::valueNotFound, "devices"},
        {R"({"format": "qx-tavro-profiles", "version": 1, "devices": [{}]})", Kind::keyNotFound, "devices[0].parse"},
    };
    for (const auto& [document, kind, path] : failures) {
        SCOPED_TRACE(document);
        try {
            read<ProfileExport>(document);
            ADD_FAILURE() << "read without failure";
        } catch (const DecodingError& error) {
            EXPECT_EQ(error.kind(), kind) << error.what();
            EXPECT_EQ(pathText(error.path()), path);
        }
    }
}

} // namespace
} // namespace tavro
