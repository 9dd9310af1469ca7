#pragma once

#include <filesystem>
#include <string_view>

namespace tavro {

// Replaces the file at path with bytes as a whole, so that a reader, and the disk after a
// crash, sees either the old content or the new one, never a mixture: the bytes go to a
// temporary file in the same folder, are flushed to disk, and the temporary file is renamed
// over the file. When path is a symbolic link, the file at the end of its chain of links is
// replaced, in its own folder, and the links stay (a link to nothing yet creates the file
// it names). A file that is replaced keeps its permission bits; a new one gets 0666 less the
// umask. The temporary file is locked (FileLock) until it is in place. The folder
// must exist. Throws ConfigFileError, ELOOP for links that lead in a circle; the old file
// is then untouched and no temporary file is left behind.
void writeFileAtomically(const std::filesystem::path& path, std::string_view bytes);

// Removes the temporary files that writes of path cut short (the process killed) left beside
// the file they replace: regular files named as writeFileAtomically() names them for that
// file, and nothing else. A temporary file that a write still holds, in this process or
// another, stays: each write locks its own until it is in place. Best effort; a file that
// cannot be removed stays.
void removeStaleTemporaryFiles(const std::filesystem::path& path);

} // namespace tavro
