/*
 * Forks a child that holds a terminal the way a container does: in its own mount namespace with a
 * new devpts, as leader of a session whose controlling terminal is the given one or one of the
 * same number in the new devpts. The child sends one Outcome through a pipe, then sleeps until the
 * destructor kills it. The constructor blocks on that answer and turns a failure into failure_,
 * and into unsupported_ where the surroundings do not permit such a container.
 */
#include "ContainerSession.hpp"

#include "TavroPlatform/SystemError.hpp"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>

namespace tavro::test {

namespace {

enum class Step : int {
    ready,
    openGivenTerminal,
    unshareMounts,
    makeMountsPrivate,
    mountDevpts,
    openMaster,
    numberMaster,
    unlockMaster,
    openContainersTerminal,
    startSession,
    takeTerminal,
};

const char* stepText(Step step)
{
    switch (step) {
    case Step::ready: return "ready";
    case Step::openGivenTerminal: return "opening the given terminal";
    case Step::unshareMounts: return "unshare(CLONE_NEWNS)";
    case Step::makeMountsPrivate: return "making the mounts private";
    case Step::mountDevpts: return "mounting a new devpts on /dev/pts";
    case Step::openMaster: return "opening /dev/pts/ptmx";
    case Step::numberMaster: return "numbering the container's terminal";
    case Step::unlockMaster: return "unlocking the container's terminal";
    case Step::openContainersTerminal: return "opening the container's terminal";
    case Step::startSession: return "setsid";
    case Step::takeTerminal: return "TIOCSCTTY";
    }
    return "?";
}

// Sent through the pipe as raw bytes, so it must stay trivially copyable: no strings or pointers.
// The parent makes the text from the step.
struct Outcome {
    Step step = Step::ready;
    int error = 0;
};

// The child of a threaded process: only async-signal-safe calls, nothing allocated.
[[noreturn]] void runContainer(const char* path, int number, ContainerSession::Terminal terminal, int report)
{
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // What the test holds, our line among it, is no container's.
    ::close_range(3, static_cast<unsigned>(report) - 1, 0);
    ::close_range(static_cast<unsigned>(report) + 1, ~0U, 0);
    // Returns only for Step::ready; with any other step the child ends here, so the code after a
    // failed call never runs.
    const auto finish = [report](Step step, int error) {
        const Outcome outcome{step, error};
        [[maybe_unused]] const auto written = ::write(report, &outcome, sizeof outcome);
        if (step != Step::ready) {
            ::_exit(1);
        }
    };
    // Must be opened before the new devpts is mounted: after that the same path would be looked up
    // in the new instance. O_NOCTTY leaves taking the terminal to the TIOCSCTTY below.
    int line = -1;
    if (terminal == ContainerSession::Terminal::given && (line = ::open(path, O_RDWR | O_NOCTTY)) < 0) {
        finish(Step::openGivenTerminal, errno);
    }
    if (::unshare(CLONE_NEWNS) != 0) {
        finish(Step::unshareMounts, errno);
    }
    // Private before anything is mounted: the new instance must never reach the host's /dev/pts.
    // In a chroot (a package build) "/" is no mount point; the new instance then goes on top
    // of the devpts mounted into it, and that one is made private.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
        && (errno != EINVAL || ::mount(nullptr, "/dev/pts", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)) {
        // errno comes from the last mount tried, so EINVAL here means that neither path is a mount
        // point; the constructor has a text of its own for that.
        finish(Step::makeMountsPrivate, errno);
    }
    if (::mount("devpts", "/dev/pts", "devpts", 0, "newinstance,ptmxmode=0666") != 0) {
        finish(Step::mountDevpts, errno);
    }
    if (line < 0) {
        // A new instance numbers from 0; the masters stay open so that no number comes twice.
        int master = -1;
        int got = -1;
        // For number 2, three masters are opened and get 0, 1 and 2; the loop ends with the last
        // one in master. The check after it catches a number that was skipped.
        while (got < number) {
            if ((master = ::open("/dev/pts/ptmx", O_RDWR | O_NOCTTY)) < 0) {
                finish(Step::openMaster, errno);
            }
            if (::ioctl(master, TIOCGPTN, &got) != 0) {
                finish(Step::numberMaster, errno);
            }
        }
        if (got != number) {
            finish(Step::numberMaster, EEXIST);
        }
        // A new terminal is locked and cannot be opened until its master clears the lock; zero
        // clears it.
        int unlock = 0;
        if (::ioctl(master, TIOCSPTLCK, &unlock) != 0) {
            finish(Step::unlockMaster, errno);
        }
        if ((line = ::open(path, O_RDWR | O_NOCTTY)) < 0) {
            finish(Step::openContainersTerminal, errno);
        }
    }
    // TIOCSCTTY needs a session leader without a controlling terminal, so setsid comes first. It
    // succeeds because a forked child does not lead a process group.
    if (::setsid() < 0) {
        finish(Step::startSession, errno);
    }
    if (::ioctl(line, TIOCSCTTY, 0) != 0) {
        finish(Step::takeTerminal, errno);
    }
    finish(Step::ready, 0);
    ::pause();
    ::_exit(0);
}

// The number in "/dev/pts/<number>", -1 for another path.
int terminalNumber(const std::string& path)
{
    constexpr std::string_view folder = "/dev/pts/";
    int number = -1;
    if (path.starts_with(folder)) {
        // "/dev/pts/7" gives 7. "/dev/pts/7x" leaves a rest, "/dev/pts/" has no digits and a
        // number too large for int is out of range: all three give -1.
        const auto [end, error] = std::from_chars(path.data() + folder.size(), path.data() + path.size(), number);
        if (error != std::errc() || end != path.data() + path.size()) {
            return -1;
        }
    }
    return number;
}

} // namespace

ContainerSession::ContainerSession(const std::string& path, Terminal terminal)
{
    const int number = terminalNumber(path);
    if (terminal == Terminal::containersWithTheSameNumber && number < 0) {
        failure_ = path + " is not a terminal in /dev/pts";
        return;
    }
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        failure_ = "pipe: " + systemErrorText(errno);
        return;
    }
    pid_ = ::fork();
    if (pid_ == 0) {
        runContainer(path.c_str(), number, terminal, report[1]);
    }
    // Saved at once, since the close and read below may overwrite errno.
    const int forkError = errno;
    ::close(report[1]);
    Outcome outcome;
    // The parent's write end is closed by now, so a child that dies without writing gives end of
    // file here instead of blocking the read for ever.
    const bool answered = pid_ > 0 && ::read(report[0], &outcome, sizeof outcome) == sizeof outcome;
    ::close(report[0]);
    if (pid_ < 0) {
        failure_ = "fork: " + systemErrorText(forkError);
    } else if (!answered) {
        failure_ = "the container's process ended without an answer";
    } else if (outcome.step == Step::makeMountsPrivate && outcome.error == EINVAL) {
        failure_ = "neither / nor /dev/pts is a mount point here (a chroot), so a new devpts would reach the host";
        unsupported_ = true;
    } else if (outcome.step != Step::ready) {
        failure_ = std::string(stepText(outcome.step)) + ": " + systemErrorText(outcome.error);
        // EPERM in these three steps means that the process may not create or change mounts here.
        // From any other step it is an ordinary failure.
        unsupported_ = outcome.error == EPERM
            && (outcome.step == Step::unshareMounts || outcome.step == Step::makeMountsPrivate
                || outcome.step == Step::mountDevpts);
    }
}

ContainerSession::~ContainerSession()
{
    // A child that already ended after a failed step is reaped here too, as the constructor does
    // not wait for it. The new devpts goes with its mount namespace.
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
}

} // namespace tavro::test
