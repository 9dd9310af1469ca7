#pragma once

#include "TavroConfig/FileIO.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>

namespace tavro {

// Seconds since 1970-01-01 00:00 UTC, the fraction cut off.
std::int64_t currentUnixTime();

// The name under which an unreadable configuration is kept: the file's name without its
// last extension, then ".defekt-", the time and ".json", beside the file:
// config.json at 1700000000 gives config.defekt-1700000000.json. A variant above 1, for a
// name already taken, goes before ".json": config.defekt-1700000000-2.json.
std::filesystem::path backupPath(const std::filesystem::path& file, std::int64_t unixTime, int variant = 1);

// How a backup is made. Tests replace them to fix the time or to make the copy fail.
struct BackupHooks {
    std::function<std::int64_t()> unixTime = currentUnixTime;
    // Copies a file to a name that must not exist yet; throws ConfigFileError, with
    // error() EEXIST when the name is taken.
    std::function<void(const std::filesystem::path& from, const std::filesystem::path& to)> copyFile =
        copyFileExclusively;
};

// Copies file to the first backup name that is not taken yet and returns that name.
// Throws ConfigFileError when no copy could be made.
std::filesystem::path backUpFile(const std::filesystem::path& file, const BackupHooks& hooks);

} // namespace tavro
