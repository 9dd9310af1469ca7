/*
 * Makes close report an input/output error for one chosen path while a FailingClose object lives;
 * the linker's wrap option routes calls here, and a mutex guards the shared path.
 */
#include "TavroOutputTests/FailingClose.hpp"

#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <string>

extern "C" int __real_close(int fd);
extern "C" int __wrap_close(int fd);

namespace tavro::test {

namespace {

std::mutex failingMutex;
std::filesystem::path failingPath;

bool isFailingFile(int fd)
{
    const std::lock_guard guard(failingMutex);
    if (failingPath.empty()) {
        return false;
    }
    std::error_code error;
    const auto file = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), error);
    return !error && file == failingPath;
}

} // namespace

FailingClose::FailingClose(const std::filesystem::path& path)
{
    const std::lock_guard guard(failingMutex);
    failingPath = std::filesystem::absolute(path);
}

FailingClose::~FailingClose()
{
    const std::lock_guard guard(failingMutex);
    failingPath.clear();
}

} // namespace tavro::test

extern "C" int __wrap_close(int fd)
{
    // The check comes first because the descriptor's /proc link is gone after the real close,
    // which still runs so that no descriptor leaks.
    const bool fail = tavro::test::isFailingFile(fd);
    const int result = __real_close(fd);
    if (fail) {
        errno = EIO;
        return -1;
    }
    return result;
}
