/*
 * Starts an Xvfb child process, waits until it can be used and ends it on destruction. The
 * constructor gives the child the write end of a pipe, reads the display number that the server
 * writes there, and opens one probe connection. Each failure leaves a text in error_; once a child
 * runs, a failure also ends it through stop(), which the destructor shares.
 */
#include "Support/XvfbServer.hpp"

#include <X11/Xlib.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

extern char** environ;

namespace tavro::test {

namespace {

constexpr int readyTimeoutMs = 20000;

} // namespace

XvfbServer::XvfbServer(std::vector<std::string> extraArguments)
{
    int fds[2];
    if (::pipe(fds) != 0) {
        error_ = std::string("pipe: ") + std::strerror(errno);
        return;
    }
    ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    // The child writes to this descriptor under the same number, so the write end must stay open
    // across exec; only the read end is closed there.
    const std::string fd = std::to_string(fds[1]);
    std::vector<std::string> args{"Xvfb",     "-displayfd", fd, "-nolisten", "tcp", "-noreset",
                                  "-screen", "0",          "1024x768x24"};
    args.insert(args.end(), extraArguments.begin(), extraArguments.end());
    // These point into the strings of args, so args must not change until the spawn is done.
    std::vector<char*> argv;
    for (auto& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Its keymap compiler is chatty; the outcome is reported here instead.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const int spawned = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    // With the parent's write end closed, a child that exits ends the pipe, and the read below
    // returns 0 instead of waiting out the deadline.
    if (spawned != 0) {
        pid_ = -1;
        error_ = std::string("cannot start Xvfb (install the xvfb package): ") + std::strerror(spawned);
        ::close(fds[0]);
        return;
    }
    // The server writes its display number once it accepts connections.
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(readyTimeoutMs);
    // The number may come in pieces, so reading goes on to the newline: "12\n" gives display
    // ":12".
    while (number.empty() || number.back() != '\n') {
        using std::chrono::milliseconds;
        const auto left = std::chrono::duration_cast<milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd ready{fds[0], POLLIN, 0};
        char buffer[16];
        ssize_t got = 0;
        if (left.count() <= 0 || ::poll(&ready, 1, int(left.count())) <= 0
            || (got = ::read(fds[0], buffer, sizeof buffer)) <= 0) {
            break;
        }
        number.append(buffer, std::size_t(got));
    }
    ::close(fds[0]);
    if (number.empty() || number.back() != '\n') {
        error_ = "Xvfb did not become ready";
        stop();
        return;
    }
    number.pop_back();
    display_ = ":" + number;
    if (Display* probe = XOpenDisplay(display_.c_str())) {
        XCloseDisplay(probe);
    } else {
        error_ = "Xvfb on " + display_ + " refuses connections";
        stop();
    }
}

XvfbServer::~XvfbServer() { stop(); }

void XvfbServer::stop()
{
    if (pid_ <= 0) {
        return;
    }
    ::kill(pid_, SIGTERM);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    // Makes a second call do nothing, such as the destructor's after a failed start.
    pid_ = -1;
}

} // namespace tavro::test
