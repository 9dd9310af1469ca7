#pragma once

#include "TavroCore/Text.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// How the editor tabs show lists and optional texts in one text field, and read them back
// after every edit.
namespace tavro::ListText {

// The entries joined by ", "; an empty list is an empty text.
std::string joined(const std::vector<Text>& entries);

// A status list: split at every ",", pieces with nothing in them dropped, the rest trimmed
// of blanks. A piece of blanks only thus stays, as an empty entry ("S, ,SD" is S, "" and
// SD). Repeated entries stay.
std::vector<Text> statusList(std::string_view text);

// A list of application identifiers: split at every ",", trimmed of blanks, empty pieces
// dropped. Repeated entries stay.
std::vector<Text> applicationList(std::string_view text);

// An optional text: none for an empty text, else the text unchanged, blanks included.
std::optional<Text> optionalText(std::string_view text);

} // namespace tavro::ListText
