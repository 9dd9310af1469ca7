#pragma once

#include <string>
#include <vector>

namespace tavro {

// The locale variables that decide the user's languages, as read from the environment.
struct LocaleEnvironment {
    std::string language;   // LANGUAGE: a colon-separated priority list
    std::string lcAll;      // LC_ALL
    std::string lcMessages; // LC_MESSAGES
    std::string lang;       // LANG

    static LocaleEnvironment fromProcess();
};

// The user's preferred languages, most preferred first: the entries of LANGUAGE, then the
// first non-empty of LC_ALL, LC_MESSAGES and LANG. Entries are passed on as written
// ("de_DE.UTF-8"); the caller decides which prefixes it understands.
std::vector<std::string> preferredLanguages(const LocaleEnvironment& environment);

// The process's preferred languages: the override if one was set, else the environment's.
std::vector<std::string> preferredLanguages();

// Replaces the environment's languages for this process. Text lookups decide their language
// once, so this only takes effect when it is called before the first lookup.
void setPreferredLanguagesOverride(std::vector<std::string> languages);

} // namespace tavro
