#pragma once

#include <filesystem>

namespace tavro::test {

// While it lives, flock() on the files in a folder behaves as on a network file system,
// which no file system here is. A test executable that uses it is linked with
// --wrap=flock, so this reaches the flock() calls of the code under test.
class NetworkFileLocks {
public:
    enum class Server {
        // The server runs no lock service: every lock fails with ENOLCK.
        withoutLockService,
        // flock() becomes a POSIX write lock on the whole file, as on NFS: it is the
        // process's, and a descriptor open for reading only cannot take it (EBADF).
        withPosixLocks,
    };

    NetworkFileLocks(const std::filesystem::path& folder, Server server);
    ~NetworkFileLocks();
    NetworkFileLocks(const NetworkFileLocks&) = delete;
    NetworkFileLocks& operator=(const NetworkFileLocks&) = delete;
};

} // namespace tavro::test
