/*
 * Follows a locale from its POSIX name to the decimal separator. A name is first reduced to an ICU
 * ID, the environment then decides which name applies to numbers and which to times, and ICU
 * supplies the separator for the ID. An override takes the place of the environment until it is
 * cleared.
 */
#include "TavroPlatform/UserLocale.hpp"

#include <gtest/gtest.h>

namespace tavro {
namespace {

TEST(UserLocale, PosixNamesBecomeICUIds)
{
    struct Case {
        std::string name;
        std::optional<std::string> expected;
    };
    // Everything from the first "." or "@" is cut off. What is left of ".UTF-8" is empty, and like
    // "C" and "POSIX" that gives no ID.
    const Case cases[] = {
        {"de_DE.UTF-8", "de_DE"},
        {"de_DE@euro", "de_DE"},
        {"de_DE.ISO-8859-15@euro", "de_DE"},
        {"fr_CH", "fr_CH"},
        {"de", "de"},
        {"", std::nullopt},
        {"C", std::nullopt},
        {"C.UTF-8", std::nullopt},
        {"POSIX", std::nullopt},
        {".UTF-8", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(icuLocaleID(c.name), c.expected) << c.name;
    }
}

TEST(UserLocale, FirstSetVariableDecidesPerCategory)
{
    struct Case {
        UserLocaleEnvironment environment;
        std::optional<std::string> numeric;
        std::optional<std::string> time;
    };
    // The values stand for lcAll, lcNumeric, lcTime and lang. In the third case numbers take fr_FR
    // and times en_GB; in the fourth lcAll overrules both.
    const Case cases[] = {
        {{"", "", "", ""}, std::nullopt, std::nullopt},
        {{"", "", "", "de_DE.UTF-8"}, "de_DE", "de_DE"},
        {{"", "fr_FR.UTF-8", "en_GB.UTF-8", "de_DE.UTF-8"}, "fr_FR", "en_GB"},
        {{"it_IT.UTF-8", "fr_FR.UTF-8", "en_GB.UTF-8", "de_DE.UTF-8"}, "it_IT", "it_IT"},
        // A set "C" decides too: it does not fall through to LANG.
        {{"C", "", "", "de_DE.UTF-8"}, std::nullopt, std::nullopt},
        {{"", "POSIX", "", "de_DE.UTF-8"}, std::nullopt, "de_DE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.environment.lcAll + "|" + c.environment.lcNumeric + "|" + c.environment.lcTime + "|" +
                     c.environment.lang);
        EXPECT_EQ(userLocaleID(c.environment, LocaleCategory::numeric), c.numeric);
        EXPECT_EQ(userLocaleID(c.environment, LocaleCategory::time), c.time);
    }
}

TEST(UserLocale, DecimalSeparatorFromICU)
{
    struct Case {
        std::optional<std::string> locale;
        std::string expected;
    };
    // The Arabic separator takes two bytes in UTF-8, so the result is a string and not a char.
    // Without a locale it is a point.
    const Case cases[] = {
        {"de_DE", ","}, {"fr_FR", ","}, {"en_US", "."}, {"ar_EG", "\u066B"}, {std::nullopt, "."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decimalSeparator(c.locale), c.expected) << c.locale.value_or("none");
    }
}

TEST(UserLocale, OverrideReplacesTheEnvironmentUntilCleared)
{
    setUserLocaleOverride("de_DE");
    EXPECT_EQ(userLocaleID(LocaleCategory::numeric), "de_DE");
    EXPECT_EQ(userLocaleID(LocaleCategory::time), "de_DE");
    EXPECT_EQ(decimalSeparator(), ",");

    // "C" is an override as well: it yields no ID instead of uncovering the environment.
    setUserLocaleOverride("C");
    EXPECT_EQ(userLocaleID(LocaleCategory::numeric), std::nullopt);
    EXPECT_EQ(decimalSeparator(), ".");

    setUserLocaleOverride(std::nullopt);
    // The machine's own locale is unknown here, so the result is compared with a fresh reading of
    // the environment.
    EXPECT_EQ(userLocaleID(LocaleCategory::numeric),
              userLocaleID(UserLocaleEnvironment::fromProcess(), LocaleCategory::numeric));
}

} // namespace
} // namespace tavro
