#include "TavroCore/TextReplace.hpp"

namespace tavro {

std::string replaceAll(std::string text, std::string_view needle, std::string_view replacement)
{
    if (needle.empty()) {
        return text;
    }
    auto match = text.find(needle);
    if (match == std::string::npos) {
        return text;
    }
    if (needle.size() == replacement.size()) {
        // Same length, such as one separator for another: in place.
        while (match != std::string::npos) {
            text.replace(match, needle.size(), replacement);
            match = text.find(needle, match + replacement.size());
        }
        return text;
    }
    // Built into a fresh string so that a long text with many matches stays linear.
    std::string result;
    result.reserve(text.size());
    std::size_t from = 0;
    while (match != std::string::npos) {
        result.append(text, from, match - from);
        result.append(replacement);
        from = match + needle.size();
        match = text.find(needle, from);
    }
    result.append(text, from, std::string::npos);
    return result;
}

} // namespace tavro
