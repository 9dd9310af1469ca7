#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tavro {

// Appends row and CR LF to the CSV log at path. When nothing is at the path, the file is
// created exclusively and begins with the UTF-8 byte-order mark and header, CR LF; an
// existing file, even an empty one or one that another writer has just created, is only
// ever appended to. The folder must exist. Returns the reason of a failure. A row is
// written whole or not at all; a new file whose header could not be written whole is
// removed again. Rows written before a failure stay.
std::optional<std::string> appendCSVRow(const std::filesystem::path& path, std::string_view header,
                                        std::string_view row);

} // namespace tavro
