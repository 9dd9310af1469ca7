#include "TavroPlatform/WriteAll.hpp"

#include <cerrno>
#include <cstddef>

#include <sys/stat.h>
#include <unistd.h>

namespace tavro {

namespace {

struct Written {
    int error = 0;
    std::size_t count = 0;
};

Written writeCounting(int fd, std::string_view bytes)
{
    Written written;
    while (written.count < bytes.size()) {
        const auto rest = bytes.substr(written.count);
        const ssize_t count = ::write(fd, rest.data(), rest.size());
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            written.error = count < 0 ? errno : EIO;
            return written;
        }
        written.count += static_cast<std::size_t>(count);
    }
    return written;
}

} // namespace

int writeAll(int fd, std::string_view bytes)
{
    return writeCounting(fd, bytes).error;
}

int appendWhole(int fd, std::string_view bytes)
{
    const Written written = writeCounting(fd, bytes);
    if (written.error != 0 && written.count > 0) {
        // Appended under the lock, this call's bytes are the file's last ones. Should
        // the cut fail too, the write's error is still the one to report.
        struct stat after {};
        if (::fstat(fd, &after) == 0 && static_cast<std::size_t>(after.st_size) >= written.count) {
            const off_t length = after.st_size - static_cast<off_t>(written.count);
            while (::ftruncate(fd, length) != 0 && errno == EINTR) {
            }
        }
    }
    return written.error;
}

} // namespace tavro
