/*
 * Stands in for flock() so that files in one chosen folder lock as on a network mount. The
 * constructor stores the folder and server kind in a mutex-guarded global, the wrapper looks up
 * each descriptor there, and the destructor clears it. There is one slot, so a second object
 * replaces the first one's entry.
 */
#include "Support/NetworkFileLocks.hpp"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <mutex>
#include <optional>
#include <string>

// The linker's --wrap sends calls of flock to __wrap_flock and binds __real_flock to the C
// library's function.
extern "C" int __real_flock(int fd, int operation);
extern "C" int __wrap_flock(int fd, int operation);

namespace tavro::test {

namespace {

struct Mounted {
    std::filesystem::path folder;
    NetworkFileLocks::Server server;
};

std::mutex mountedMutex;
std::optional<Mounted> mounted;

std::optional<NetworkFileLocks::Server> serverOf(int fd)
{
    const std::lock_guard guard(mountedMutex);
    if (!mounted) {
        return std::nullopt;
    }
    std::error_code error;
    const auto file = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), error);
    // Matches files directly in the folder; those in subfolders keep the real flock().
    if (error || file.parent_path() != mounted->folder) {
        return std::nullopt;
    }
    return mounted->server;
}

int posixLock(int fd, int operation)
{
    // Start and length stay zero, which for fcntl means the whole file, however far it grows.
    struct flock lock {};
    lock.l_type = (operation & LOCK_UN) != 0 ? F_UNLCK : (operation & LOCK_EX) != 0 ? F_WRLCK : F_RDLCK;
    lock.l_whence = SEEK_SET;
    if (::fcntl(fd, (operation & LOCK_NB) != 0 ? F_SETLK : F_SETLKW, &lock) == 0) {
        return 0;
    }
    // fcntl may report a conflicting lock as EACCES, where callers of flock() expect EWOULDBLOCK.
    if (errno == EACCES) {
        errno = EWOULDBLOCK;
    }
    return -1;
}

} // namespace

NetworkFileLocks::NetworkFileLocks(const std::filesystem::path& folder, Server server)
{
    const std::lock_guard guard(mountedMutex);
    // The links in /proc/self/fd hold resolved paths, so a folder reached through a symbolic link
    // would not match without canonical().
    mounted = Mounted{std::filesystem::canonical(folder), server};
}

NetworkFileLocks::~NetworkFileLocks()
{
    const std::lock_guard guard(mountedMutex);
    mounted.reset();
}

} // namespace tavro::test

extern "C" int __wrap_flock(int fd, int operation)
{
    using Server = tavro::test::NetworkFileLocks::Server;
    const auto server = tavro::test::serverOf(fd);
    if (!server) {
        return __real_flock(fd, operation);
    }
    if (*server == Server::withPosixLocks) {
        return tavro::test::posixLock(fd, operation);
    }
    errno = ENOLCK;
    return -1;
}
