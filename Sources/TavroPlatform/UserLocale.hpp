#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavro {

// The locale category whose setting is wanted: numbers (the decimal separator) or dates.
enum class LocaleCategory { numeric, time };

// The locale variables that decide the user's locale, as read from the environment.
struct UserLocaleEnvironment {
    std::string lcAll;     // LC_ALL
    std::string lcNumeric; // LC_NUMERIC
    std::string lcTime;    // LC_TIME
    std::string lang;      // LANG

    static UserLocaleEnvironment fromProcess();
};

// An ICU locale id for a POSIX locale name: the codeset and modifier are dropped
// ("de_DE.UTF-8" -> "de_DE", "de_DE@euro" -> "de_DE"). Empty for "C", "POSIX" (with or
// without a codeset) and an empty name, which select no user locale.
std::optional<std::string> icuLocaleID(std::string_view posixName);

// The ICU locale id for a category as POSIX resolves it: the first non-empty of LC_ALL,
// the category's own variable and LANG decides, even when it names no locale ("C").
std::optional<std::string> userLocaleID(const UserLocaleEnvironment& environment, LocaleCategory category);

// The process's locale id for a category: the override if one was set, else the
// environment's. Read at every call, so a changed environment takes effect at once.
std::optional<std::string> userLocaleID(LocaleCategory category);

// Replaces the environment's locale for every category in this process (a POSIX name or
// an ICU id; "C" selects none). std::nullopt goes back to the environment.
void setUserLocaleOverride(std::optional<std::string> locale);

// The decimal separator of a locale from ICU's number symbols; "." when there is no
// locale, when ICU fails, or when the locale's separator is empty.
std::string decimalSeparator(const std::optional<std::string>& localeID);

// The decimal separator of the user's numeric locale.
std::string decimalSeparator();

} // namespace tavro
