/*
 * Runs a script through the osascript program and turns what happens into an output or a failure
 * text. The program is looked up in a search path and spawned with three pipes; the script goes in
 * through standard input while both outputs are collected in the same poll loop, so neither side
 * blocks the other. One deadline covers the exchange and the wait for the exit. The calling thread
 * is blocked until the child has ended, or has been killed for being late or for a broken
 * exchange.
 */
#include "TavroPlatform/OsaScriptRunner.hpp"

#include "TavroPlatform/Environment.hpp"
#include "TavroPlatform/OwnedFd.hpp"
#include "TavroPlatform/SystemError.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <filesystem>
#include <thread>

extern char** environ;

namespace tavro {

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* programName = "osascript";

// Returns the first regular, executable file of that name. Empty and relative entries are skipped,
// so the current folder never decides what runs: with "bin::/usr/bin" only /usr/bin is looked at.
std::optional<std::string> findProgram(std::string_view name, std::string_view searchPath)
{
    while (true) {
        const auto colon = searchPath.find(':');
        const std::string_view folder = searchPath.substr(0, colon);
        if (!folder.empty() && folder.front() == '/') {
            std::string candidate(folder);
            candidate += '/';
            candidate += name;
            struct stat info{};
            // A folder can pass the execute check too, so the file type is tested first.
            const bool file = ::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode);
            if (file && ::access(candidate.c_str(), X_OK) == 0) {
                return candidate;
            }
        }
        if (colon == std::string_view::npos) {
            return std::nullopt;
        }
        searchPath.remove_prefix(colon + 1);
    }
}

std::string trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

struct Pipe {
    OwnedFd read;
    OwnedFd write;
};

// Close-on-exec keeps these descriptors out of the child; only the copies made by dup2 on its
// standard streams survive. Otherwise the child would hold the write end of its own input and
// never see end of file.
std::optional<Pipe> makePipe()
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        return std::nullopt;
    }
    return Pipe{OwnedFd(fds[0]), OwnedFd(fds[1])};
}

// A child that has gone away makes our write to its standard input raise SIGPIPE, which
// would end the whole application. Blocked for this thread while we feed the child; a
// signal raised meanwhile is taken back, unless one was pending already.
class SigpipeBlock {
public:
    SigpipeBlock()
    {
        sigemptyset(&pipeOnly_);
        sigaddset(&pipeOnly_, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        // Remembered before blocking, so that the destructor does not swallow a signal that was
        // there already.
        wasPending_ = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &pipeOnly_, &previous_);
    }
    ~SigpipeBlock()
    {
        // Must come before the old mask is restored, or the pending signal would be delivered
        // then. The zero timeout makes this return at once when nothing is pending.
        if (!wasPending_) {
            const timespec zero{};
            while (sigtimedwait(&pipeOnly_, nullptr, &zero) == -1 && errno == EINTR) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    }
    SigpipeBlock(const SigpipeBlock&) = delete;
    SigpipeBlock& operator=(const SigpipeBlock&) = delete;

private:
    sigset_t pipeOnly_;
    sigset_t previous_;
    bool wasPending_ = false;
};

// Rounds up, so 0.3 ms left gives 1 and zero means the deadline has really passed. The cap keeps
// the value within poll's int; callers loop and ask again.
int millisecondsUntil(Clock::time_point deadline)
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::clamp<decltype(left)>(left, 0, 60'000));
}

struct Exchange {
    std::string output;
    std::string errors;
    bool timedOut = false;
    // Why talking to the child broke off, if it did.
    std::optional<std::string> broken;
};

// Feeds the script to the child and collects both of its outputs until it closes them or
// the deadline passes.
Exchange exchange(std::string_view input, OwnedFd toChild, OwnedFd fromChild, OwnedFd errorsFromChild,
                  Clock::time_point deadline)
{
    Exchange result;
    SigpipeBlock sigpipeBlock;
    ::fcntl(toChild.get(), F_SETFL, ::fcntl(toChild.get(), F_GETFL) | O_NONBLOCK);
    // An empty script leaves nothing to write, so the child gets end of file at once.
    if (input.empty()) {
        toChild.reset();
    }
    std::array<char, 4096> buffer;
    while (fromChild.isOpen() || errorsFromChild.isOpen() || toChild.isOpen()) {
        const int wait = millisecondsUntil(deadline);
        if (wait == 0) {
            result.timedOut = true;
            return result;
        }
        std::array<pollfd, 3> fds{{{toChild.get(), POLLOUT, 0},
                                   {fromChild.get(), POLLIN, 0},
                                   {errorsFromChild.get(), POLLIN, 0}}};
        const int ready = ::poll(fds.data(), fds.size(), wait);
        if (ready < 0 && errno != EINTR) {
            result.broken = systemErrorText(errno);
            return result;
        }
        if (ready <= 0) {
            continue;
        }
        // Any event counts, not just POLLOUT: an error or hang-up must reach the write, whose
        // failure then closes the pipe.
        if (fds[0].revents != 0) {
            // The descriptor is non-blocking, so a long script goes out in pieces as the pipe has
            // room. A blocking write could hang for good against a child that itself waits for its
            // output to be read.
            const ssize_t written = ::write(toChild.get(), input.data(), input.size());
            if (written > 0) {
                input.remove_prefix(static_cast<std::size_t>(written));
            }
            // Done, or the child does not read any more: either way it gets end of file.
            if (input.empty() || (written < 0 && errno != EAGAIN && errno != EINTR)) {
                toChild.reset();
            }
        }
        const std::pair<OwnedFd*, std::string*> readers[] = {{&fromChild, &result.output},
                                                             {&errorsFromChild, &result.errors}};
        for (std::size_t index = 0; index < 2; ++index) {
            if (fds[index + 1].revents == 0) {
                continue;
            }
            const auto [fd, text] = readers[index];
            const ssize_t got = ::read(fd->get(), buffer.data(), buffer.size());
            if (got > 0) {
                // Zero bytes is end of file. Closing the descriptor here is what lets the loop
                // come to its end.
                text->append(buffer.data(), static_cast<std::size_t>(got));
            } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
                fd->reset();
            }
        }
    }
    return result;
}

struct Ended {
    // The wait status; absent when the child is still running at the deadline.
    std::optional<int> status;
    // Why the child's end could not be learnt (it was reaped elsewhere), if so.
    std::optional<std::string> lost;
};

// Asks without blocking, pausing 1, 2, 4, 8, 16 and then 20 ms between tries. The child is asked
// about before the clock is checked, so one that has already ended is reported even if the
// deadline has just passed.
Ended waitForExit(pid_t pid, Clock::time_point deadline)
{
    auto pause = std::chrono::milliseconds(1);
    while (true) {
        int status = 0;
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            return {status, std::nullopt};
        }
        if (done < 0 && errno != EINTR) {
            return {std::nullopt, systemErrorText(errno)};
        }
        if (Clock::now() >= deadline) {
            return {};
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(20));
    }
}

// SIGKILL cannot be caught or ignored, so the blocking wait is short; it collects the status so
// that no zombie stays behind.
void killAndReap(pid_t pid)
{
    ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

// Ties both spawn objects to a scope, so each return path of run() destroys them.
class SpawnSetup {
public:
    SpawnSetup()
    {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~SpawnSetup()
    {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
};

// Whole seconds are shown as such: 30000 ms gives "30 s", 1500 ms gives "1500 ms".
std::string durationText(std::chrono::milliseconds duration)
{
    if (duration.count() % 1000 == 0) {
        return std::to_string(duration.count() / 1000) + " s";
    }
    return std::to_string(duration.count()) + " ms";
}

std::string statusText(int status)
{
    if (WIFSIGNALED(status)) {
        return std::string(programName) + " was ended by signal " + std::to_string(WTERMSIG(status));
    }
    return std::string(programName) + " ended with status " + std::to_string(WEXITSTATUS(status));
}

ScriptOutcome failed(std::string reason)
{
    return {.output = {}, .failure = std::move(reason)};
}

} // namespace

ScriptOutcome OsaScriptRunner::run(std::string_view source)
{
    // A search path from the options wins over the environment's PATH.
    const std::string searchPath =
        options_.searchPath.value_or(environmentVariable("PATH").value_or("/usr/bin:/bin"));
    const auto program = findProgram(programName, searchPath);
    if (!program) {
        return failed("AppleScript cannot run on this system: the program osascript was not found in PATH");
    }

    auto input = makePipe();
    auto output = makePipe();
    auto errors = makePipe();
    if (!input || !output || !errors) {
        return failed("AppleScript could not be started: " + systemErrorText(errno));
    }

    SpawnSetup setup;
    posix_spawn_file_actions_adddup2(&setup.actions, input->read.get(), STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&setup.actions, output->write.get(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&setup.actions, errors->write.get(), STDERR_FILENO);
    // The child starts with every signal at its default and none blocked, whatever this
    // process ignores or blocks.
    sigset_t all;
    sigfillset(&all);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&setup.attributes, &all);
    posix_spawnattr_setsigmask(&setup.attributes, &none);
    posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    // No arguments: osascript then reads the script from its standard input.
    char* argv[] = {const_cast<char*>(programName), nullptr};
    pid_t pid = 0;
    // posix_spawn returns the error number instead of setting errno.
    const int spawnError = ::posix_spawn(&pid, program->c_str(), &setup.actions, &setup.attributes, argv, environ);
    if (spawnError != 0) {
        return failed("AppleScript could not be started: " + *program + ": " + systemErrorText(spawnError));
    }
    // The child has its own copies now. While a write end stayed open here, reading the outputs
    // would never reach end of file.
    input->read.reset();
    output->write.reset();
    errors->write.reset();

    const auto deadline = Clock::now() + options_.timeout;
    Exchange exchanged =
        exchange(source, std::move(input->write), std::move(output->read), std::move(errors->read), deadline);
    if (exchanged.broken) {
        killAndReap(pid);
        return failed("AppleScript could not be run: " + *exchanged.broken);
    }
    // After a timed-out exchange there is no time left to wait; the empty result leads to the kill
    // below.
    const Ended ended = exchanged.timedOut ? Ended{} : waitForExit(pid, deadline);
    // Nothing is killed here: waitpid no longer knows the child, and its number may belong to
    // another process by now.
    if (ended.lost) {
        return failed("AppleScript could not be run: " + *ended.lost);
    }
    const auto& status = ended.status;
    if (!status) {
        killAndReap(pid);
        return failed(std::string(programName) + " did not finish within " + durationText(options_.timeout) +
                      " and was stopped");
    }
    // The child's own error text is preferred; the bare status is used only when that text is
    // blank.
    if (!WIFEXITED(*status) || WEXITSTATUS(*status) != 0) {
        std::string message = trimmed(exchanged.errors);
        return failed(message.empty() ? statusText(*status) : std::move(message));
    }
    // The output is passed on as received, including a trailing newline.
    return {.output = std::move(exchanged.output), .failure = std::nullopt};
}

} // namespace tavro
