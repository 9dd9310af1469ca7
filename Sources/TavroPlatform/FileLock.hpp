#pragma once

#include <filesystem>

namespace tavro {

// Exclusive flock(2) locks, which every copy of this program takes on the files that
// several of them may write at once. A lock belongs to the open file, not to the process:
// two opens of one file exclude each other even within one process. Closing the
// descriptor releases it.

// Waits until the lock is this descriptor's; 0, or the error that prevented it (ENOLCK on
// a network file system without a lock service).
int lockExclusively(int fd);

// Takes the lock only when nobody holds it: whether it is now this descriptor's.
bool tryLockExclusively(int fd);

// Whether path, its links followed, still names the file open at fd. Asked once the lock
// is held: another writer may have removed or replaced the file meanwhile, and a lock on a
// file that is gone from its folder guards nothing.
bool stillNamedBy(int fd, const std::filesystem::path& path);

} // namespace tavro
