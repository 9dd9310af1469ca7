#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tavro {

// Appends row and CR LF to the CSV log at path. When nothing is at the path, the file is
// created exclusively and begins with the UTF-8 byte-order mark and header, CR LF; an
// existing file, even an empty one, is only ever appended to. The folder must exist.
// Returns the reason of a failure, also of one that the file system reports only when the
// file is closed. Other copies of this program may append to the same file at the same
// time: each write happens under the file's lock (lockExclusively()). A row is written
// whole or not at all, and only this row's bytes are ever cut back; a new file whose header
// could not be written whole is removed again. Rows written before a failure stay.
std::optional<std::string> appendCSVRow(const std::filesystem::path& path, std::string_view header,
                                        std::string_view row);

} // namespace tavro
