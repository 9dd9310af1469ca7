#include "TavroPlatform/WriteAll.hpp"

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace tavro {

int writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return written < 0 ? errno : EIO;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

int appendWhole(int fd, std::string_view bytes)
{
    struct stat before {};
    if (::fstat(fd, &before) != 0) {
        return errno;
    }
    const int error = writeAll(fd, bytes);
    if (error != 0) {
        // Should even this fail, the write's error is still the one to report.
        while (::ftruncate(fd, before.st_size) != 0 && errno == EINTR) {
        }
    }
    return error;
}

} // namespace tavro
