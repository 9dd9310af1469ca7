/*
 * Turns the locale variables into a ranked list of languages, unless the process has set a list of
 * its own. The environment is read afresh on each call that finds no override, and the parsing
 * works on a plain struct, apart from any process state. A mutex guards the override, the one
 * piece of shared state.
 */
#include "TavroPlatform/PreferredLanguages.hpp"

#include "TavroPlatform/Environment.hpp"

#include <mutex>
#include <optional>
#include <string_view>

namespace tavro {

namespace {

std::mutex overrideMutex;
// An override that holds an empty list still counts as set and yields no languages.
std::optional<std::vector<std::string>> languagesOverride;

} // namespace

LocaleEnvironment LocaleEnvironment::fromProcess()
{
    return {environmentVariable("LANGUAGE").value_or(""), environmentVariable("LC_ALL").value_or(""), environmentVariable("LC_MESSAGES").value_or(""),
            environmentVariable("LANG").value_or("")};
}

std::vector<std::string> preferredLanguages(const LocaleEnvironment& environment)
{
    std::vector<std::string> languages;
    std::string_view list = environment.language;
    while (!list.empty()) {
        const auto colon = list.find(':');
        const auto entry = list.substr(0, colon);
        if (!entry.empty()) {
            languages.emplace_back(entry);
        }
        // The last entry has no colon after it; npos + 1 would wrap to 0 and parse the same list
        // forever. "de::en" gives "de" and "en".
        list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
    }
    for (const auto* locale : {&environment.lcAll, &environment.lcMessages, &environment.lang}) {
        if (!locale->empty()) {
            languages.push_back(*locale);
            break;
        }
    }
    return languages;
}

std::vector<std::string> preferredLanguages()
{
    {
        std::lock_guard lock(overrideMutex);
        if (languagesOverride) {
            return *languagesOverride;
        }
    }
    return preferredLanguages(LocaleEnvironment::fromProcess());
}

void setPreferredLanguagesOverride(std::vector<std::string> languages)
{
    std::lock_guard lock(overrideMutex);
    languagesOverride = std::move(languages);
}

} // namespace tavro
