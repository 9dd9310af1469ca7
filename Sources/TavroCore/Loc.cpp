#include "TavroCore/Loc.hpp"

#include "TavroCore/TextReplace.hpp"
#include "TavroPlatform/PreferredLanguages.hpp"

namespace tavro::Loc {

// Decided once: a change of the user's languages takes effect at the next start, and texts
// already shown never switch language halfway through a run.
const std::optional<std::string>& language()
{
    static const std::optional<std::string> chosen = chooseLanguage(preferredLanguages());
    return chosen;
}

std::optional<std::string> chooseLanguage(const std::vector<std::string>& preferred)
{
    for (const auto& entry : preferred) {
        const std::string_view prefix = std::string_view(entry).substr(0, 2);
        if (prefix == "de") {
            return "de";
        }
        if (prefix == "en") {
            return "en";
        }
    }
    return std::nullopt;
}

std::string lookup(std::string_view key, const std::optional<std::string>& language)
{
    if (language != "de") {
        return std::string(key);
    }
    const auto& table = germanTable();
    const auto row = table.find(key);
    return row == table.end() ? std::string(key) : row->second;
}

std::string fill(std::string text, const std::map<std::string, std::string>& values)
{
    for (const auto& [name, value] : values) {
        text = replaceAll(std::move(text), "{" + name + "}", value);
    }
    return text;
}

std::string loc(std::string_view key)
{
    return lookup(key, language());
}

std::string loc(std::string_view key, const std::map<std::string, std::string>& values)
{
    return fill(loc(key), values);
}

} // namespace tavro::Loc
