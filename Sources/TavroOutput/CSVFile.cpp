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

CSVRowAttempt failure(std::string_view action, const std::filesystem::path& path, int error)
{
    return {.failure = fileErrorText(action, path, systemErrorText(error))};
}

bool isEmpty(const OwnedFd& file)
{
    struct stat status {};
    return ::fstat(file.get(), &status) == 0 && status.st_size == 0;
}

} // namespace

CSVRowAttempt tryAppendCSVRow(const std::filesystem::path& path, std::string_view header, std::string_view row)
{
    const std::string rowBytes = std::string(row) + std::string(lineEnd);
    for (int round = 0; round < maxRounds; ++round) {
        OwnedFd file(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666));
        if (!file.isOpen()) {
            const int error = errno;
            struct stat existing {};
            const bool exists = ::lstat(path.c_str(), &existing) == 0;
            return failure(exists ? "Could not open {path}" : "Could not create {path}", path, error);
        }
        // Held until the file is closed, so that no other copy of this program appends
        // while this row could still be cut back or the new file removed.
        const LockAttempt lock = tryLockExclusively(file.get());
        if (lock.outcome == LockOutcome::heldElsewhere) {
            return {.lockHeldElsewhere = true};
        }
        if (lock.outcome == LockOutcome::failed) {
            return failure("Could not lock {path}", path, lock.error);
        }
        const bool locked = lock.outcome == LockOutcome::locked;
        // Removed by another writer, or moved away by the user, since it was opened.
        if (!stillNamedBy(file.get(), path)) {
            continue;
        }
        if (isEmpty(file)) {
            const std::string headerBytes = std::string(byteOrderMark) + std::string(header) + std::string(lineEnd);
            if (const int error = appendWhole(file.get(), headerBytes)) {
                // Gone again, so that the next row starts a file with a whole header; a
                // writer that opened it meanwhile finds it gone once it holds the lock and
                // makes a new one. Without the lock, another writer may be filling it
                // already: it stays, and whoever finds it empty writes the header.
                if (locked) {
                    ::unlink(path.c_str());
                }
                return failure("Could not write {path}", path, error);
            }
        }
        if (const int error = appendWhole(file.get(), rowBytes)) {
            return failure("Could not write {path}", path, error);
        }
        if (const int error = file.close()) {
            return failure("Could not write {path}", path, error);
        }
        return {};
    }
    // The file kept going away under this writer.
    return failure("Could not open {path}", path, ENOENT);
}

} // namespace tavro
