#pragma once

#include "TavroCore/Hash.hpp"

#include <string>
#include <string_view>

namespace tavro {

// A user-visible text of the data model (UTF-8). It is stored exactly as typed, but two
// texts are equal when they are canonically equivalent: a precomposed letter equals the
// same letter followed by its combining mark. No case folding, no trimming.
class Text {
public:
    Text() = default;
    Text(std::string value) : value_(std::move(value)) {}
    Text(std::string_view value) : value_(value) {}
    Text(const char* value) : value_(value) {}

    const std::string& str() const { return value_; }
    operator const std::string&() const { return value_; }
    bool empty() const { return value_.empty(); }

    friend bool operator==(const Text& lhs, const Text& rhs);

private:
    std::string value_;
};

// The canonical composition (NFC) of UTF-8 text; invalid sequences become U+FFFD.
std::string nfc(std::string_view text);

void hashAppend(Hasher& hasher, const Text& text);

} // namespace tavro
