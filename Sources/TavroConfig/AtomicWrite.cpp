#include "TavroConfig/AtomicWrite.hpp"

#include "TavroConfig/ConfigFileError.hpp"
#include "TavroConfig/FileIO.hpp"
#include "TavroPlatform/FileLock.hpp"
#include "TavroPlatform/OwnedFd.hpp"
#include "TavroPlatform/Uuid.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <system_error>

namespace tavro {

namespace {

constexpr int maxTemporaryNameAttempts = 16;
// The system's own limit on the links followed in one path.
constexpr int maxLinksFollowed = 40;

// Temporary files are hidden and carry a random part, so that neither a second writer nor
// a leftover from a crash collides with them: ".config.json.0A1B2C3D.tmp".
constexpr std::size_t randomPartLength = 8;
constexpr std::string_view temporarySuffix = ".tmp";

std::string temporaryPrefix(const std::filesystem::path& target)
{
    return "." + target.filename().string() + ".";
}

std::filesystem::path temporaryPath(const std::filesystem::path& target)
{
    return target.parent_path()
           / (temporaryPrefix(target) + Uuid::random().text().substr(0, randomPartLength)
              + std::string(temporarySuffix));
}

bool isTemporaryName(std::string_view name, const std::filesystem::path& target)
{
    const std::string prefix = temporaryPrefix(target);
    if (name.size() != prefix.size() + randomPartLength + temporarySuffix.size() || !name.starts_with(prefix)
        || !name.ends_with(temporarySuffix)) {
        return false;
    }
    // Uuid::text() writes upper-case hex digits.
    const auto randomPart = name.substr(prefix.size(), randomPartLength);
    return std::ranges::all_of(randomPart, [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); });
}

// The file that writing path replaces: path itself, or the end of its chain of symbolic
// links, each relative link taken from the folder it lies in. Only the last component is
// followed: a linked folder on the way is the same folder either way.
std::filesystem::path replacedFile(const std::filesystem::path& path)
{
    auto file = path;
    for (int followed = 0; followed <= maxLinksFollowed; ++followed) {
        std::error_code error;
        if (!std::filesystem::is_symlink(std::filesystem::symlink_status(file, error))) {
            return file.has_parent_path() ? file : std::filesystem::path(".") / file;
        }
        const auto link = std::filesystem::read_symlink(file, error);
        if (error) {
            throw ConfigFileError("Could not write {path}", file, error.value());
        }
        file = link.is_absolute() ? link : file.parent_path() / link;
    }
    throw ConfigFileError("Could not write {path}", path, ELOOP);
}

// The permission bits of the regular file at path, if there is one.
std::optional<mode_t> permissionsOf(const std::filesystem::path& path)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return std::nullopt;
    }
    return status.st_mode & 07777;
}

// A temporary file beside the target, opened with 0666 so the umask applies. It is locked
// until the rename has put it in place, so that another copy of this program starting on
// the same file (removeStaleTemporaryFiles()) leaves it alone.
struct TemporaryFile {
    std::filesystem::path path;
    OwnedFd file;
    bool committed = false;

    explicit TemporaryFile(const std::filesystem::path& target)
    {
        for (int attempt = 0; attempt < maxTemporaryNameAttempts; ++attempt) {
            path = temporaryPath(target);
            OwnedFd created(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
            if (!created.isOpen()) {
                if (errno != EEXIST && errno != EINTR) {
                    break;
                }
                continue;
            }
            // Without locks (a network file system without a lock service) nobody else can
            // take it either, so a leftover is never removed and this file stays safe.
            // Held by another copy's clean-up, or removed by it in the moment before it was
            // locked: it is taken for a leftover, so take another.
            const LockAttempt lock = tryLockExclusively(created.get());
            if (lock.outcome != LockOutcome::heldElsewhere && stillNamedBy(created.get(), path)) {
                file = std::move(created);
                return;
            }
        }
        throwFileError("Could not write {path}", target);
    }

    ~TemporaryFile()
    {
        if (!committed) {
            ::unlink(path.c_str());
        }
    }

    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
};

// Makes the rename itself durable. Best effort: the new content is already in place, and
// a failure here only matters after a crash in the next moments.
void syncFolder(const std::filesystem::path& folder)
{
    const OwnedFd directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.isOpen()) {
        ::fsync(directory.get());
    }
}

// Opened for writing, as the lock on a network file system is a POSIX write lock, which a
// descriptor open for reading only cannot take. A save gives its temporary file the
// configuration's mode before the rename, so a crash in between leaves one that may refuse
// writing; opened for reading, it still takes the local lock.
OwnedFd openToLock(const std::filesystem::path& path)
{
    constexpr int flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    OwnedFd file(::open(path.c_str(), O_WRONLY | flags));
    if (!file.isOpen() && errno == EACCES) {
        file = OwnedFd(::open(path.c_str(), O_RDONLY | flags));
    }
    return file;
}

// Removes a temporary file that no save holds any more. Only a plain file is one of ours; a
// folder or a link of that name is not.
void removeUnlessInUse(const std::filesystem::path& path)
{
    const OwnedFd file = openToLock(path);
    struct stat status {};
    if (!file.isOpen() || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return;
    }
    // A save in flight, of this program or another copy of it, holds the lock until its
    // rename; removed under the lock, the name cannot have been renamed away meanwhile.
    if (tryLockExclusively(file.get()).outcome == LockOutcome::locked && stillNamedBy(file.get(), path)) {
        ::unlink(path.c_str());
    }
}

} // namespace

void writeFileAtomically(const std::filesystem::path& path, std::string_view bytes)
{
    const auto target = replacedFile(path);
    const auto permissions = permissionsOf(target);
    TemporaryFile temporary(target);
    writeAll(temporary.file.get(), bytes, target);
    if (permissions && ::fchmod(temporary.file.get(), *permissions) != 0) {
        throwFileError("Could not write {path}", target);
    }
    if (::fsync(temporary.file.get()) != 0) {
        throwFileError("Could not write {path}", target);
    }
    if (::rename(temporary.path.c_str(), target.c_str()) != 0) {
        throwFileError("Could not replace {path}", target);
    }
    temporary.committed = true;
    temporary.file.reset();
    syncFolder(target.parent_path());
}

void removeStaleTemporaryFiles(const std::filesystem::path& path)
{
    std::filesystem::path target;
    try {
        target = replacedFile(path);
    } catch (const ConfigFileError&) {
        return; // links in a circle: nothing was ever written through them
    }
    std::error_code error;
    for (std::filesystem::directory_iterator entry(target.parent_path(), error), end; !error && entry != end;
         entry.increment(error)) {
        if (isTemporaryName(entry->path().filename().string(), target)) {
            removeUnlessInUse(entry->path());
        }
    }
}

} // namespace tavro
