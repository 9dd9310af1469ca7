#pragma once

#include "TavroConfig/ConfigFileError.hpp"

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace tavro {

// Plain POSIX file work for the configuration store. Every failure throws ConfigFileError
// with the file's path and the system's reason.

// The whole content of a regular file of at most maxBytes. Anything else fails at once,
// without waiting on it or reading it: a folder, a FIFO, a device, and a larger file.
std::string readRegularFile(const std::filesystem::path& path, std::size_t maxBytes);

// "<action with path>: larger than <maxBytes in MiB> MiB", EFBIG.
ConfigFileError fileTooLargeError(std::string_view action, const std::filesystem::path& path, std::size_t maxBytes);

// Copies the regular file from to a new file to, which must not exist yet (a taken name
// fails with EEXIST and is left alone). Anything but a regular file fails at once, as in
// readRegularFile(). The copy gets from's permission bits, less the umask, and is flushed
// to disk; a copy that fails part-way is removed, so a file at to is always complete.
void copyFileExclusively(const std::filesystem::path& from, const std::filesystem::path& to);

// Writes all of bytes to fd, across short writes and interruptions; path is for the error.
void writeAll(int fd, std::string_view bytes, const std::filesystem::path& path);

} // namespace tavro
