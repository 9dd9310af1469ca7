#include "TavroApp/Editor/ListText.hpp"

#include "TavroCore/Unicode.hpp"

namespace tavro::ListText {

namespace {

std::vector<std::string_view> pieces(std::string_view text)
{
    std::vector<std::string_view> result;
    std::size_t start = 0;
    for (std::size_t comma = text.find(','); comma != std::string_view::npos; comma = text.find(',', start)) {
        result.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    result.push_back(text.substr(start));
    return result;
}

} // namespace

std::string joined(const std::vector<Text>& entries)
{
    std::string text;
    for (std::size_t index = 0; index < entries.size(); ++index) {
        text += index == 0 ? "" : ", ";
        text += entries[index].str();
    }
    return text;
}

std::vector<Text> statusList(std::string_view text)
{
    std::vector<Text> entries;
    for (const std::string_view piece : pieces(text)) {
        if (!piece.empty()) {
            entries.emplace_back(withoutBlanks(piece));
        }
    }
    return entries;
}

std::vector<Text> applicationList(std::string_view text)
{
    std::vector<Text> entries;
    for (const std::string_view piece : pieces(text)) {
        if (const std::string_view entry = withoutBlanks(piece); !entry.empty()) {
            entries.emplace_back(entry);
        }
    }
    return entries;
}

std::optional<Text> optionalText(std::string_view text)
{
    if (text.empty()) {
        return std::nullopt;
    }
    return Text(text);
}

} // namespace tavro::ListText
