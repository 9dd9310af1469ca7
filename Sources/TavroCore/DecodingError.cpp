/*
 * Builds a decoding failure's text once, at construction: the path is rendered into what(), while
 * path and description stay readable separately.
 */
#include "TavroCore/DecodingError.hpp"

namespace tavro {

namespace {

std::string message(const CodingPath& path, const std::string& description)
{
    if (path.empty()) {
        return description;
    }
    return description + " (at " + pathText(path) + ")";
}

} // namespace

std::string pathText(const CodingPath& path)
{
    std::string text;
    for (const auto& step : path) {
        if (const auto* key = std::get_if<std::string>(&step)) {
            // Tested on the text so far, so a leading key gets no dot.
            if (!text.empty()) {
                text += '.';
            }
            text += *key;
        } else {
            text += '[' + std::to_string(std::get<std::size_t>(step)) + ']';
        }
    }
    return text;
}

// The base is initialised first, so message() reads both parameters before they are moved from.
DecodingError::DecodingError(Kind kind, CodingPath path, std::string description)
    : std::runtime_error(message(path, description))
    , kind_(kind)
    , path_(std::move(path))
    , description_(std::move(description))
{
}

} // namespace tavro
