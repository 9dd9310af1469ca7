#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tavro {

bool isAscii(std::string_view text);

// The UTF-8 text without blanks at both ends: tab and the space separators (Zs). Line
// breaks are no blanks and stay.
std::string_view withoutBlanks(std::string_view text);

// The UTF-8 text's extended grapheme clusters (characters as a user perceives them), as
// views into it: every byte is kept as given, ill-formed sequences included.
std::vector<std::string_view> graphemeClusters(std::string_view text);

// Full Unicode case mapping (root locale) of UTF-8 text.
std::string lowercased(std::string_view text);
std::string uppercased(std::string_view text);

} // namespace tavro
