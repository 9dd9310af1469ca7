/*
 * Copies an unreadable configuration aside under a name made of its own name and the time. Each
 * variant of the name goes straight to the copy hook, whose EEXIST answer, not a check beforehand,
 * decides whether the next one is tried. The clock is read once, so the variants of one backup
 * share their time.
 */
#include "TavroConfig/ConfigBackup.hpp"

#include "TavroConfig/ConfigFileError.hpp"

#include <cerrno>
#include <charconv>
#include <chrono>
#include <string>

namespace tavro {

namespace {

// Enough for any clash that is not a fault of its own; the last failure is reported.
constexpr int maxVariants = 100;

std::string decimalText(std::int64_t value)
{
    // The longest value, -9223372036854775808, takes 20 characters, so to_chars() cannot run out
    // of room.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

} // namespace

std::int64_t currentUnixTime()
{
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::seconds>(sinceEpoch).count();
}

std::filesystem::path backupPath(const std::filesystem::path& file, std::int64_t unixTime, int variant)
{
    std::string name = file.stem().string() + ".defekt-" + decimalText(unixTime);
    if (variant > 1) {
        name += "-" + decimalText(variant);
    }
    return file.parent_path() / (name + ".json");
}

std::filesystem::path backUpFile(const std::filesystem::path& file, const BackupHooks& hooks)
{
    const auto unixTime = hooks.unixTime();
    for (int variant = 1;; ++variant) {
        const auto backup = backupPath(file, unixTime, variant);
        try {
            hooks.copyFile(file, backup);
            return backup;
        } catch (const ConfigFileError& error) {
            // Any failure but a taken name is final. At variant 100 a taken name is rethrown too,
            // which bounds the loop.
            if (error.error() != EEXIST || variant == maxVariants) {
                throw;
            }
        }
    }
}

} // namespace tavro
