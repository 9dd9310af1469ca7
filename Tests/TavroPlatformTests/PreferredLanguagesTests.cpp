/*
 * Checks that the preferred languages come from the colon-separated language list, followed by the
 * first locale variable that is set, unless an override replaces both.
 */
#include "TavroPlatform/PreferredLanguages.hpp"

#include <gtest/gtest.h>

namespace tavro {
namespace {

TEST(PreferredLanguages, ReadsLanguageListThenFirstLocaleVariable)
{
    struct Case {
        LocaleEnvironment environment;
        std::vector<std::string> expected;
    };
    // Empty list items are dropped and the locale goes last: "fr:de_AT::en" with "C.UTF-8" gives
    // four entries, while ":" alone gives none.
    const Case cases[] = {
        {{"", "", "", ""}, {}},
        {{"", "", "", "de_DE.UTF-8"}, {"de_DE.UTF-8"}},
        {{"", "", "en_GB.UTF-8", "de_DE.UTF-8"}, {"en_GB.UTF-8"}},
        {{"", "fr_FR.UTF-8", "en_GB.UTF-8", "de_DE.UTF-8"}, {"fr_FR.UTF-8"}},
        {{"fr:de_AT::en", "", "", "C.UTF-8"}, {"fr", "de_AT", "en", "C.UTF-8"}},
        {{":", "", "", ""}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(preferredLanguages(c.environment), c.expected) << c.environment.language << "|" << c.environment.lang;
    }
}

TEST(PreferredLanguages, OverrideReplacesTheEnvironment)
{
    setPreferredLanguagesOverride({"de-DE"});
    EXPECT_EQ(preferredLanguages(), std::vector<std::string>{"de-DE"});
}

} // namespace
} // namespace tavro
