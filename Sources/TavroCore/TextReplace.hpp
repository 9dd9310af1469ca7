#pragma once

#include <string>
#include <string_view>

namespace tavro {

// Replaces every occurrence of needle in text by replacement, left to right and without
// overlapping; the inserted text is not searched again. An empty needle changes nothing
// (it would otherwise match between every two characters and never advance).
std::string replaceAll(std::string text, std::string_view needle, std::string_view replacement);

} // namespace tavro
