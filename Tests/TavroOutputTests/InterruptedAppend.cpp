/*
 * Routes write() calls through a wrapper that consults one shared, mutex-guarded interruption. The
 * constructor arms it and the destructor clears it. In between, the wrapper steps from passing
 * through to a short write, then to one failure, after which it disarms itself.
 */
#include "TavroOutputTests/InterruptedAppend.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <optional>

extern "C" ssize_t __real_write(int fd, const void* bytes, size_t count);
extern "C" ssize_t __wrap_write(int fd, const void* bytes, size_t count);

namespace tavro::test {

namespace {

struct Interruption {
    std::filesystem::path path;
    std::string othersBytes;
    bool halfWritten = false;
};

std::mutex interruptionMutex;
std::optional<Interruption> interruption;

// Compares the descriptor's link under /proc with the stored path as text, so a path that goes
// through a symlink never matches.
bool writesTo(int fd, const std::filesystem::path& path)
{
    std::error_code error;
    return std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), error) == path && !error;
}

void appendAsAnotherWriter(const Interruption& current)
{
    const int other = ::open(current.path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (other >= 0) {
        const std::string& bytes = current.othersBytes;
        // Calling write() here would re-enter the wrapper and lock the mutex its caller already
        // holds.
        [[maybe_unused]] const auto written = __real_write(other, bytes.data(), bytes.size());
        ::close(other);
    }
}

} // namespace

InterruptedAppend::InterruptedAppend(const std::filesystem::path& path, std::string othersBytes)
{
    const std::lock_guard guard(interruptionMutex);
    interruption = Interruption{std::filesystem::absolute(path), std::move(othersBytes)};
}

InterruptedAppend::~InterruptedAppend()
{
    const std::lock_guard guard(interruptionMutex);
    interruption.reset();
}

} // namespace tavro::test

extern "C" ssize_t __wrap_write(int fd, const void* bytes, size_t count)
{
    using namespace tavro::test;
    const std::lock_guard guard(interruptionMutex);
    // A single byte has no half to write, so it passes through and leaves the state unchanged.
    if (!interruption || count < 2 || !writesTo(fd, interruption->path)) {
        return __real_write(fd, bytes, count);
    }
    if (interruption->halfWritten) {
        interruption.reset();
        errno = ENOSPC;
        return -1;
    }
    // Of 5 bytes, 2 go out and 2 is returned, a short write.
    const ssize_t written = __real_write(fd, bytes, count / 2);
    appendAsAnotherWriter(*interruption);
    interruption->halfWritten = true;
    return written;
}
