#include "TavroApp/Widgets/NumberText.hpp"

#include <algorithm>
#include <charconv>
#include <string>

namespace tavro::NumberText {

std::optional<std::int64_t> readWholeNumber(std::string_view text)
{
    // from_chars takes a "-" but no "+", and stops quietly at the first non-digit.
    if (text.starts_with('+')) {
        text.remove_prefix(1);
        if (text.starts_with('-')) {
            return std::nullopt;
        }
    }
    const std::string_view digits = text.starts_with('-') ? text.substr(1) : text;
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    std::int64_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt; // out of range
    }
    return number;
}

std::optional<std::int64_t> readWholeNumber(const QString& text)
{
    const std::string utf8 = text.toStdString();
    return readWholeNumber(std::string_view(utf8));
}

QString wholeNumber(std::int64_t number)
{
    char buffer[24];
    const char* end = std::to_chars(buffer, buffer + sizeof buffer, number).ptr;
    return QString::fromLatin1(buffer, int(end - buffer));
}

} // namespace tavro::NumberText
