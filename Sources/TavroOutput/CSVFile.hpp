#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tavro {

// What one try at appending a row came to.
struct CSVRowAttempt {
    // Another program holds the file's lock, so nothing was written: try again later.
    bool lockHeldElsewhere = false;
    // Why the row was not written; absent when it was, or when the lock was held.
    std::optional<std::string> failure;
};

// Appends row and CR LF to the CSV log at path, creating the file when nothing is there; a
// file is only ever appended to. The folder must exist. Whoever finds the file empty
// writes the UTF-8 byte-order mark and the header, CR LF, first, so no file lacks them,
// whichever writer came first. Other copies of this program may append to the same file at
// the same time: each write happens under the file's lock, which is asked for without
// waiting. Where the file system has no locks, the row is written without one. A row is
// written whole or not at all, and only this row's bytes are ever cut back; a new file
// whose header could not be written whole is removed again while the lock is held. Rows
// written before a failure stay. A failure that the file system reports only when the
// file is closed is a failure too.
CSVRowAttempt tryAppendCSVRow(const std::filesystem::path& path, std::string_view header, std::string_view row);

} // namespace tavro
