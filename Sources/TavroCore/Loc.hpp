#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The one table of user-visible texts. Every text is written in English where it is used,
// and that English text is its key; German is the only language the table holds. Keys
// compare exactly, byte for byte: nothing is trimmed or folded, and backslashes in keys
// are plain characters.
namespace tavro::Loc {

// The text for key in the process's language: the German text when German is in use and
// the key has a row, else the key itself. The language is decided at the first call of
// either loc() from tavro::preferredLanguages() and kept for the life of the process.
// Never fails; may be called from any thread.
std::string loc(std::string_view key);

// loc(key) with its placeholders filled: for each entry (name, value), every "{name}" in
// the text is replaced by value (see fill()). A placeholder the map lacks stays as it is.
std::string loc(std::string_view key, const std::map<std::string, std::string>& values);

// The process's language as loc() uses it: "de", "en", or none (the texts are their keys).
// Decided at the first call of this or of either loc(), then kept. Any thread.
const std::optional<std::string>& language();

// The language for a list of preferred language tags, most preferred first: the first
// entry whose first two characters are "de" gives "de", or are "en" gives "en"; other
// entries are passed over. Case-sensitive: "de_DE.UTF-8" and "en-GB" count, "DE" and
// "fr-DE" do not. Empty when no entry gives a language (the texts are then their keys).
std::optional<std::string> chooseLanguage(const std::vector<std::string>& preferred);

// The text for key in the given language, as loc(key) does once the language is known.
// The German table is built at its first use, so English never builds it.
std::string lookup(std::string_view key, const std::optional<std::string>& language);

// Replaces every "{name}" in text whose name the map holds by its value, in one pass from
// left to right. Inserted values are never searched again, so a device named "Scale {value}"
// or a path with braces is shown as it is. Braces that form no placeholder of the map stay.
std::string fill(std::string_view text, const std::map<std::string, std::string>& values);

// Hashes keys and string views alike, so a lookup needs no temporary string.
struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

using Table = std::unordered_map<std::string, std::string, KeyHash, std::equal_to<>>;

// The German text of every key that has a row. Built once, thread-safely, at the first
// call; read-only afterwards, so readers need no lock.
const Table& germanTable();

} // namespace tavro::Loc
