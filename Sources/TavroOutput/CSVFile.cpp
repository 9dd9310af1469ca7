#include "TavroOutput/CSVFile.hpp"

#include "TavroCore/FileErrorText.hpp"
#include "TavroPlatform/FileLock.hpp"
#include "TavroPlatform/OwnedFd.hpp"
#include "TavroPlatform/SystemError.hpp"
#include "TavroPlatform/WriteAll.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace tavro {

namespace {

constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view lineEnd = "\r\n";
// Each round is lost to another writer removing or replacing the file meanwhile.
constexpr int maxRounds = 8;

std::string failure(std::string_view action, const std::filesystem::path& path, int error)
{
    return fileErrorText(action, path, systemErrorText(error));
}

struct Opened {
    OwnedFd file;
    bool created = false;
    // The file went away between failing to create it and opening it: try again.
    bool vanished = false;
    int error = 0;
    std::string_view action; // of the failure
};

// The file at path, created exclusively when nothing is there, else opened for appending.
Opened openForAppending(const std::filesystem::path& path)
{
    if (OwnedFd created(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        created.isOpen()) {
        return {.file = std::move(created), .created = true};
    }
    if (const int error = errno; error != EEXIST) {
        return {.error = error, .action = "Could not create {path}"};
    }
    if (OwnedFd existing(::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC)); existing.isOpen()) {
        return {.file = std::move(existing)};
    }
    const int error = errno;
    return {.vanished = error == ENOENT, .error = error, .action = "Could not open {path}"};
}

std::size_t sizeOf(const OwnedFd& file)
{
    struct stat status {};
    return ::fstat(file.get(), &status) == 0 ? static_cast<std::size_t>(status.st_size) : 0;
}

} // namespace

std::optional<std::string> appendCSVRow(const std::filesystem::path& path, std::string_view header,
                                        std::string_view row)
{
    const std::string rowBytes = std::string(row) + std::string(lineEnd);
    for (int round = 0; round < maxRounds; ++round) {
        Opened opened = openForAppending(path);
        if (opened.vanished) {
            continue;
        }
        if (opened.error != 0) {
            return failure(opened.action, path, opened.error);
        }
        // Held until the file is closed, so that no other copy of this program appends
        // while this row could still be cut back or the new file removed.
        if (const int error = lockExclusively(opened.file.get())) {
            return failure("Could not lock {path}", path, error);
        }
        // Removed by another writer, or moved away by the user, while this one waited.
        if (!stillNamedBy(opened.file.get(), path)) {
            continue;
        }
        // Another writer may have slipped a row in between this one creating the file and
        // locking it; that file is no longer new, and a header would follow the row.
        if (opened.created && sizeOf(opened.file) == 0) {
            const std::string headerBytes = std::string(byteOrderMark) + std::string(header) + std::string(lineEnd);
            if (const int error = appendWhole(opened.file.get(), headerBytes)) {
                // Gone again, so that the next row starts the file with a whole header.
                // Writers waiting for the lock find it gone and make a new one.
                ::unlink(path.c_str());
                return failure("Could not write {path}", path, error);
            }
        }
        if (const int error = appendWhole(opened.file.get(), rowBytes)) {
            return failure("Could not write {path}", path, error);
        }
        if (const int error = opened.file.close()) {
            return failure("Could not write {path}", path, error);
        }
        return std::nullopt;
    }
    // The file kept going away under this writer.
    return failure("Could not open {path}", path, ENOENT);
}

} // namespace tavro
