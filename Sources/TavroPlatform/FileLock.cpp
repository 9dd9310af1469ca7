/*
 * Wraps flock and stat calls for writers that share files. The error number picks the outcome, and
 * a call interrupted by a signal is simply repeated.
 */
#include "TavroPlatform/FileLock.hpp"

#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>

namespace tavro {

LockAttempt tryLockExclusively(int fd)
{
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        switch (const int error = errno) {
        case EINTR: continue;
        case EWOULDBLOCK: return {LockOutcome::heldElsewhere, error};
        case ENOLCK:
        case EOPNOTSUPP:
        case ENOSYS: return {LockOutcome::unsupported, error};
        default: return {LockOutcome::failed, error};
        }
    }
    return {LockOutcome::locked, 0};
}

bool stillNamedBy(int fd, const std::filesystem::path& path)
{
    // Device and inode together identify a file; a failing stat, as after a removal, counts as no
    // longer named.
    struct stat opened {};
    struct stat named {};
    return ::fstat(fd, &opened) == 0 && ::stat(path.c_str(), &named) == 0 && opened.st_dev == named.st_dev
           && opened.st_ino == named.st_ino;
}

} // namespace tavro
