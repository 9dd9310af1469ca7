#pragma once

#include <filesystem>

namespace tavro {

// Exclusive flock(2) locks, which every copy of this program takes on the files that
// several of them may write at once. A lock belongs to the open file, not to the process:
// two opens of one file exclude each other even within one process. Closing the
// descriptor releases it. Nothing here waits for a lock: another program may hold one for
// as long as it likes (an office suite with the file open on a network file system, where
// flock becomes a POSIX lock), and the main thread must go on meanwhile.

enum class LockOutcome {
    // The lock is this descriptor's now.
    locked,
    // Another open file holds it.
    heldElsewhere,
    // The file system gives no locks (a network file system without its lock service):
    // nobody can hold one there, so nobody waits for one either.
    unsupported,
    // Any other error.
    failed,
};

struct LockAttempt {
    LockOutcome outcome = LockOutcome::failed;
    // The error number, for unsupported and failed.
    int error = 0;
};

// Takes the lock only when nobody holds it. On a network file system the descriptor must be
// open for writing: the lock there is a POSIX write lock.
LockAttempt tryLockExclusively(int fd);

// Whether path, its links followed, still names the file open at fd. Asked once the lock
// is held: another writer may have removed or replaced the file meanwhile, and a lock on a
// file that is gone from its folder guards nothing.
bool stillNamedBy(int fd, const std::filesystem::path& path);

} // namespace tavro
