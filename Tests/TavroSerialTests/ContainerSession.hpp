#pragma once

#include <sys/types.h>

#include <string>

namespace tavro::test {

// A process in a session of its own, in a mount namespace of its own with a new devpts
// instance on /dev/pts, as a container started with a terminal has; gone with the object.
// Its controlling terminal is either the container's pseudo-terminal with the number of
// the given one, or the given one itself, opened before the new instance hid it (a shell
// that entered the container from that terminal).
class ContainerSession {
public:
    enum class Terminal { containersWithTheSameNumber, given };

    ContainerSession(const std::string& path, Terminal terminal);
    ~ContainerSession();
    ContainerSession(const ContainerSession&) = delete;
    ContainerSession& operator=(const ContainerSession&) = delete;

    // Empty once the process holds its terminal; otherwise the step that failed and why.
    const std::string& failure() const { return failure_; }
    // The failure is that this machine lets us make no mount namespace or no devpts, or
    // none that stays apart from the host's mounts.
    bool unsupported() const { return unsupported_; }

private:
    pid_t pid_ = -1;
    std::string failure_;
    bool unsupported_ = false;
};

} // namespace tavro::test
