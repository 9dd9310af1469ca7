#include "TavroPlatform/WriteAll.hpp"

#include <cerrno>
#include <cstddef>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

namespace tavro {

namespace {

// Where the bytes written so far lie in the file: from start to end, unless other bytes
// came between two of the writes.
struct Span {
    off_t start = 0;
    off_t end = 0;
    bool together = true;
};

struct Written {
    int error = 0;
    std::size_t count = 0;
    std::optional<Span> span; // only asked for when appending
};

Written writeCounting(int fd, std::string_view bytes, bool appending)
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
        if (appending) {
            // Each append lands at the end of the file as it is then; the offset is left
            // right after the bytes it wrote.
            const off_t end = ::lseek(fd, 0, SEEK_CUR);
            const off_t start = end - static_cast<off_t>(count);
            if (!written.span) {
                written.span = Span{start, end};
            } else {
                written.span->together = written.span->together && start == written.span->end;
                written.span->end = end;
            }
        }
    }
    return written;
}

} // namespace

int writeAll(int fd, std::string_view bytes)
{
    return writeCounting(fd, bytes, false).error;
}

int appendWhole(int fd, std::string_view bytes)
{
    const Written written = writeCounting(fd, bytes, true);
    if (written.error == 0 || !written.span || !written.span->together) {
        return written.error;
    }
    // Should the cut fail too, the write's error is still the one to report.
    struct stat after {};
    if (::fstat(fd, &after) == 0 && after.st_size == written.span->end) {
        while (::ftruncate(fd, written.span->start) != 0 && errno == EINTR) {
        }
    }
    return written.error;
}

} // namespace tavro
