#include "TavroAppModel/AppLog.hpp"

#include "TavroConfig/DevelopmentBuild.hpp"
#include "TavroCore/TimeText.hpp"
#include "TavroPlatform/OwnedFd.hpp"
#include "TavroPlatform/WriteAll.hpp"
#include "TavroPlatform/UserFolders.hpp"

#include <fcntl.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <string>
#include <system_error>

namespace tavro::AppLog {

namespace {

std::atomic<bool> isEnabled{true};
std::mutex fileLock;

OwnedFd openForAppending(const std::filesystem::path& file)
{
    constexpr int flags = O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY;
    OwnedFd fd(::open(file.c_str(), flags, 0666));
    if (!fd.isOpen() && errno == ENOENT) {
        std::error_code ignored;
        std::filesystem::create_directories(file.parent_path(), ignored);
        fd.reset(::open(file.c_str(), flags, 0666));
    }
    return fd;
}

} // namespace

std::string_view fileName(bool developmentBuild)
{
    return developmentBuild ? "qx_tavro_dev.log" : "qx_tavro.log";
}

const std::filesystem::path& url()
{
    static const std::filesystem::path file =
        UserFolders::current().stateHome / "Logs" / fileName(isDevelopmentBuild());
    return file;
}

void write(std::string_view message)
{
    if (!enabled()) {
        return;
    }
    append(url(), message, std::chrono::system_clock::now());
}

bool enabled()
{
    return isEnabled.load();
}

void setEnabled(bool enabled)
{
    isEnabled.store(enabled);
}

void append(const std::filesystem::path& file, std::string_view message, std::chrono::system_clock::time_point time)
{
    std::string line = TimeText::isoMilliseconds(time);
    line += ' ';
    line += message;
    line += '\n';

    const std::lock_guard guard(fileLock);
    const OwnedFd fd = openForAppending(file);
    if (!fd.isOpen()) {
        return;
    }
    // One write with O_APPEND puts the whole line at the end; only a short write, which a
    // full disk may give, could let another process's line in, and then the rest follows.
    // A line that cannot be written is lost: the log has nowhere to report it.
    writeAll(fd.get(), line);
}

} // namespace tavro::AppLog
