/*
 * Reads, copies and writes files through descriptors and reports failures as ConfigFileError with
 * the path. Reading and copying share openRegularFile(), which vets the source, and readSome(),
 * which delivers it in blocks of up to 64 KiB until it returns 0. A copy sends each block on
 * through writeAll().
 */
#include "TavroConfig/FileIO.hpp"

#include "TavroConfig/ConfigFileError.hpp"
#include "TavroCore/Loc.hpp"
#include "TavroPlatform/OwnedFd.hpp"
#include "TavroPlatform/WriteAll.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>

namespace tavro {

namespace {

OwnedFd openOrThrow(const std::filesystem::path& path, int flags, mode_t mode, std::string_view action)
{
    // A signal may interrupt open() before it is done; EINTR is then no failure and the call is
    // repeated. mode matters only with O_CREAT, so a caller that just reads passes 0.
    int fd = -1;
    do {
        fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        throwFileError(action, path);
    }
    return OwnedFd(fd);
}

// Reads once into buffer; 0 at the end of the file.
std::size_t readSome(int fd, char* buffer, std::size_t size, const std::filesystem::path& path)
{
    for (;;) {
        const ssize_t count = ::read(fd, buffer, size);
        if (count >= 0) {
            return static_cast<std::size_t>(count);
        }
        if (errno != EINTR) {
            throwFileError("Could not read {path}", path);
        }
    }
}

// Opens a regular file for reading, and nothing else. Not blocking, so that opening a FIFO
// without a writer returns instead of waiting; a regular file reads the same either way.
OwnedFd openRegularFile(const std::filesystem::path& path, struct stat& info)
{
    // O_NOCTTY keeps a terminal found at this path from becoming the controlling terminal of the
    // process.
    auto file = openOrThrow(path, O_RDONLY | O_NONBLOCK | O_NOCTTY, 0, "Could not read {path}");
    // fstat() asks about the file already open. With a check by path, the file could be exchanged
    // between the check and the reads.
    if (::fstat(file.get(), &info) != 0) {
        throwFileError("Could not read {path}", path);
    }
    if (!S_ISREG(info.st_mode)) {
        throw ConfigFileError("Could not read {path}", path, EINVAL, Loc::loc("not a regular file"));
    }
    return file;
}

} // namespace

std::string readRegularFile(const std::filesystem::path& path, std::size_t maxBytes)
{
    struct stat info {};
    const auto file = openRegularFile(path, info);
    const auto tooLarge = [&] { return fileTooLargeError("Could not read {path}", path, maxBytes); };
    // Refuses a file known to be too large before any of it is read or held in memory.
    if (static_cast<std::uintmax_t>(info.st_size) > maxBytes) {
        throw tooLarge();
    }
    std::string content;
    char buffer[64 * 1024];
    while (const auto count = readSome(file.get(), buffer, sizeof buffer, path)) {
        content.append(buffer, count);
        // The file may have grown since it was measured.
        if (content.size() > maxBytes) {
            throw tooLarge();
        }
    }
    return content;
}

ConfigFileError fileTooLargeError(std::string_view action, const std::filesystem::path& path, std::size_t maxBytes)
{
    // The shift divides by 1048576 and rounds down: 67108864 gives "64 MiB".
    return ConfigFileError(action, path, EFBIG,
                           Loc::loc("larger than {size}", {{"size", std::to_string(maxBytes >> 20) + " MiB"}}));
}

void copyFileExclusively(const std::filesystem::path& from, const std::filesystem::path& to)
{
    struct stat status {};
    const auto source = openRegularFile(from, status);
    // O_EXCL fails with EEXIST when the name is taken, which backUpFile() answers with the next
    // variant. The call stands before the try block, so the clean-up there cannot delete a file
    // that already existed. The copy takes the source's permission bits less the umask: a file
    // with 0600 does not become readable to others.
    const auto target = openOrThrow(to, O_WRONLY | O_CREAT | O_EXCL, status.st_mode & 0777, "Could not create {path}");
    try {
        char buffer[64 * 1024];
        while (const auto count = readSome(source.get(), buffer, sizeof buffer, from)) {
            writeAll(target.get(), std::string_view(buffer, count), to);
        }
        // The copy must be on disk before it counts as a backup, since a save may replace the
        // original right afterwards.
        if (::fsync(target.get()) != 0) {
            throwFileError("Could not write {path}", to);
        }
    } catch (...) {
        // Only a complete copy may carry a backup's name.
        ::unlink(to.c_str());
        throw;
    }
}

void writeAll(int fd, std::string_view bytes, const std::filesystem::path& path)
{
    // The overload without a path returns an errno value, with 0 for success; here it becomes an
    // exception that names the file.
    if (const int error = writeAll(fd, bytes)) {
        throw ConfigFileError("Could not write {path}", path, error);
    }
}

} // namespace tavro
