#pragma once

#include "TavroCore/JsonValue.hpp"

#include <string>
#include <string_view>

namespace tavro {

// The value as pretty-printed JSON text: two spaces of indent per level, one member or
// element per line, "key": value, empty containers as {} and [], keys in ascending byte
// order at every level, numbers as their kept text, a line break at the end. The same
// value always gives the same bytes.
std::string writeJson(const JsonValue& value);

// Appends text as a JSON string literal with its quotes. UTF-8 passes through; quotes,
// backslashes and control characters (U+0000-U+001F, U+007F-U+009F) are escaped; bytes
// that are not valid UTF-8 become U+FFFD, so the output always reads back.
void appendJsonString(std::string& out, std::string_view text);

} // namespace tavro
