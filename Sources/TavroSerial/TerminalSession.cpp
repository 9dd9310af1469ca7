#include "TavroSerial/TerminalSession.hpp"

#include "TavroPlatform/OwnedFd.hpp"

#include <fcntl.h>
#include <linux/major.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tavro {

namespace {

struct ProcessTerminal {
    long long session = 0;
    // The controlling terminal's device number, 0 for none.
    long long device = 0;
};

// The session and controlling terminal from /proc/<pid>/stat: "pid (comm) state ppid
// pgrp session tty_nr ...". The name may hold blanks and parentheses, but nothing after
// it does, so the fields start after the last ')'.
std::optional<ProcessTerminal> readProcessTerminal(const std::filesystem::path& statFile)
{
    const OwnedFd file(::open(statFile.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.isOpen()) {
        return std::nullopt;
    }
    // The name is at most 15 characters, so the fields wanted lie well within this.
    char buffer[256];
    const auto count = ::read(file.get(), buffer, sizeof buffer);
    if (count <= 0) {
        return std::nullopt;
    }
    std::string_view text(buffer, static_cast<std::size_t>(count));
    const auto nameEnd = text.rfind(')');
    if (nameEnd == std::string_view::npos) {
        return std::nullopt;
    }
    text.remove_prefix(nameEnd + 1);

    // Fields after the name: state, ppid, pgrp, session, tty_nr.
    long long fields[5] = {};
    for (int field = 0; field < 5; ++field) {
        const auto start = text.find_first_not_of(' ');
        if (start == std::string_view::npos) {
            return std::nullopt;
        }
        text.remove_prefix(start);
        if (field > 0) {
            const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), fields[field]);
            if (error != std::errc()) {
                return std::nullopt;
            }
        }
        text.remove_prefix(std::min(text.find(' '), text.size()));
    }
    return ProcessTerminal{fields[3], fields[4]};
}

bool isProcessFolder(const std::filesystem::path& folder)
{
    const std::string name = folder.filename();
    return !name.empty() && name.find_first_not_of("0123456789") == std::string::npos;
}

// Pseudo-terminals are numbered per devpts instance: a container's may carry ours.
// Every other terminal's number names the one device.
bool isNumberedPerDevpts(dev_t device)
{
    const unsigned deviceMajor = major(device);
    return deviceMajor >= UNIX98_PTY_SLAVE_MAJOR && deviceMajor < UNIX98_PTY_SLAVE_MAJOR + UNIX98_PTY_MAJOR_COUNT;
}

// Whether the process has this very terminal open: the devpts it lives on tells ours from
// another with the same number, whatever the process sees at /dev/pts now. A session that
// has its terminal open nowhere neither reads nor writes it.
bool holdsTerminal(const std::filesystem::path& processFolder, const struct stat& terminal)
{
    std::error_code error;
    for (std::filesystem::directory_iterator entry(processFolder / "fd", error), end; !error && entry != end;
         entry.increment(error)) {
        struct statx target {};
        // Cached attributes only: a file on a network share that stopped answering must
        // not hold up the opening.
        if (::statx(AT_FDCWD, entry->path().c_str(), AT_STATX_DONT_SYNC, STATX_TYPE, &target) == 0
            && S_ISCHR(target.stx_mode)
            && makedev(target.stx_rdev_major, target.stx_rdev_minor) == terminal.st_rdev
            && makedev(target.stx_dev_major, target.stx_dev_minor) == terminal.st_dev) {
            return true;
        }
    }
    return false;
}

} // namespace

bool isOtherSessionsTerminal(int fd)
{
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISCHR(status.st_mode)) {
        return false;
    }
    const long long ownSession = ::getsid(0);
    std::error_code error;
    for (std::filesystem::directory_iterator entry("/proc", error), end; !error && entry != end;
         entry.increment(error)) {
        if (!isProcessFolder(entry->path())) {
            continue;
        }
        const auto process = readProcessTerminal(entry->path() / "stat");
        if (!process || process->device == 0 || process->session == ownSession) {
            continue;
        }
        // tty_nr has the kernel's encoding of device numbers, which major() and minor() read.
        const auto device = static_cast<dev_t>(static_cast<std::uint32_t>(process->device));
        if (major(device) != major(status.st_rdev) || minor(device) != minor(status.st_rdev)) {
            continue;
        }
        if (!isNumberedPerDevpts(status.st_rdev) || holdsTerminal(entry->path(), status)) {
            return true;
        }
    }
    return false;
}

} // namespace tavro
