#pragma once

#include <filesystem>
#include <string_view>

namespace tavro {

// Replaces the file at path with bytes as a whole, so that a reader, and the disk after a
// crash, sees either the old content or the new one, never a mixture: the bytes go to a
// temporary file in the same folder, are flushed to disk, and the temporary file is renamed
// over path. A file that is replaced keeps its permission bits; a new one gets 0666 less the
// umask. The folder must exist. Throws ConfigFileError; the old file is then untouched and
// no temporary file is left behind.
void writeFileAtomically(const std::filesystem::path& path, std::string_view bytes);

} // namespace tavro
