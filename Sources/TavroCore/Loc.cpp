#include "TavroCore/Loc.hpp"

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

std::string fill(std::string_view text, const std::map<std::string, std::string>& values)
{
    std::string result;
    result.reserve(text.size());
    std::size_t from = 0;
    // A placeholder is a "}" with the nearest "{" before it; names hold no braces.
    for (auto close = text.find('}'); close != std::string_view::npos; close = text.find('}', from)) {
        const auto open = text.rfind('{', close);
        const auto value = open == std::string_view::npos || open < from
                               ? values.end()
                               : values.find(std::string(text.substr(open + 1, close - open - 1)));
        if (value == values.end()) {
            result.append(text.substr(from, close + 1 - from));
        } else {
            result.append(text.substr(from, open - from));
            result.append(value->second);
        }
        from = close + 1;
    }
    result.append(text.substr(from));
    return result;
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
