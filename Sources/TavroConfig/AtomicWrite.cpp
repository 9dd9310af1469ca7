#include "TavroConfig/AtomicWrite.hpp"

#include "TavroConfig/ConfigFileError.hpp"
#include "TavroConfig/FileIO.hpp"
#include "TavroPlatform/OwnedFd.hpp"
#include "TavroPlatform/Uuid.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

namespace tavro {

namespace {

constexpr int maxTemporaryNameAttempts = 16;

// The permission bits of the regular file at path, if there is one.
std::optional<mode_t> permissionsOf(const std::filesystem::path& path)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return std::nullopt;
    }
    return status.st_mode & 07777;
}

// A temporary file beside the target, hidden and named at random so that neither a second
// writer nor a leftover from a crash collides with it. Opened with 0666 so the umask applies.
struct TemporaryFile {
    std::filesystem::path path;
    OwnedFd file;
    bool committed = false;

    explicit TemporaryFile(const std::filesystem::path& target)
    {
        const auto folder = target.parent_path();
        for (int attempt = 0; attempt < maxTemporaryNameAttempts; ++attempt) {
            path = folder / ("." + target.filename().string() + "." + Uuid::random().text().substr(0, 8) + ".tmp");
            const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd >= 0) {
                file = OwnedFd(fd);
                return;
            }
            if (errno != EEXIST && errno != EINTR) {
                break;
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

} // namespace

void writeFileAtomically(const std::filesystem::path& path, std::string_view bytes)
{
    const auto target = path.has_parent_path() ? path : std::filesystem::path(".") / path;
    const auto permissions = permissionsOf(target);
    TemporaryFile temporary(target);
    writeAll(temporary.file.get(), bytes, target);
    if (permissions && ::fchmod(temporary.file.get(), *permissions) != 0) {
        throwFileError("Could not write {path}", target);
    }
    if (::fsync(temporary.file.get()) != 0) {
        throwFileError("Could not write {path}", target);
    }
    temporary.file.reset();
    if (::rename(temporary.path.c_str(), target.c_str()) != 0) {
        throwFileError("Could not replace {path}", target);
    }
    temporary.committed = true;
    syncFolder(target.parent_path());
}

} // namespace tavro
