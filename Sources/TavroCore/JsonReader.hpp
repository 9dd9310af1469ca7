#pragma once

#include "TavroCore/JsonValue.hpp"

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tavro {

// Containers nested deeper than this are refused: every reader of our files is far
// shallower, and the bound keeps hostile input from exhausting the stack.
inline constexpr std::size_t jsonMaxDepth = 128;

// Text that is not one well-formed JSON value. what() reads
// "invalid JSON at line 3, column 7: <detail>".
class JsonSyntaxError : public std::runtime_error {
public:
    JsonSyntaxError(std::size_t byteOffset, std::size_t line, std::size_t column, std::string detail);

    // Where the parser stopped: a 0-based byte offset, a 1-based line and a 1-based byte column.
    std::size_t byteOffset() const { return byteOffset_; }
    std::size_t line() const { return line_; }
    std::size_t column() const { return column_; }
    const std::string& detail() const { return detail_; }

private:
    std::size_t byteOffset_;
    std::size_t line_;
    std::size_t column_;
    std::string detail_;
};

// Parses exactly one JSON value (a UTF-8 byte-order mark before it is skipped; only white
// space may follow it). Numbers keep their own text; strings must be valid UTF-8; of a
// key given twice in one object the last wins. Throws JsonSyntaxError for malformed text
// and for containers nested deeper than maxDepth.
JsonValue readJson(std::string_view text, std::size_t maxDepth = jsonMaxDepth);

} // namespace tavro
