/*
 * Starts the helper program with pipes on its standard input and output, and follows it through
 * the lines it prints. read() gathers output without blocking and splits it into lines; ready()
 * polls it while events run, and lines() calls it once. The input pipe carries no data: closing it
 * is the signal to end.
 */
#include "PasteTarget.hpp"

#include "TextFieldWindow.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>

extern char** environ;

namespace tavro {

PasteTarget::PasteTarget(const std::string& displayName, std::optional<std::chrono::milliseconds> fetchDelay)
{
    int toChild[2];
    int fromChild[2];
    // Close-on-exec keeps the child from inheriting the original pipe ends. A stray copy of the
    // write end of its own input would keep that input from ever closing.
    if (::pipe2(toChild, O_CLOEXEC) != 0) {
        return;
    }
    if (::pipe2(fromChild, O_CLOEXEC) != 0) {
        ::close(toChild[0]);
        ::close(toChild[1]);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);
    std::string program = TAVRO_PASTE_TARGET;
    std::string display = displayName;
    std::string delay = fetchDelay ? std::to_string(fetchDelay->count()) : "never";
    std::array<char*, 4> argv{program.data(), display.data(), delay.data(), nullptr};
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
        // Marks that there is no child, so ready() returns false without waiting and the
        // destructor has nothing to reap.
        pid_ = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(toChild[0]);
    ::close(fromChild[1]);
    input_ = toChild[1];
    output_ = fromChild[0];
    ::fcntl(output_, F_SETFL, O_NONBLOCK);
}

PasteTarget::~PasteTarget()
{
    // Must come before waitpid, which would otherwise wait for a child that is still waiting for
    // its input to close.
    if (input_ >= 0) {
        ::close(input_);
    }
    if (pid_ > 0) {
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    if (output_ >= 0) {
        ::close(output_);
    }
}

void PasteTarget::read()
{
    char buffer[512];
    ssize_t count = 0;
    while (output_ >= 0 && (count = ::read(output_, buffer, sizeof buffer)) > 0) {
        pending_.append(buffer, std::size_t(count));
    }
    // A read can end in mid-line: "ready\npas" sets ready_ and leaves "pas" in pending_ until its
    // newline arrives.
    for (std::size_t end; (end = pending_.find('\n')) != std::string::npos; pending_.erase(0, end + 1)) {
        std::string line = pending_.substr(0, end);
        if (line == "ready") {
            ready_ = true;
        } else {
            lines_.push_back(std::move(line));
        }
    }
}

bool PasteTarget::ready()
{
    return pid_ > 0 && runEventsUntil([this] {
               read();
               return ready_;
           },
                                      5000);
}

const std::vector<std::string>& PasteTarget::lines()
{
    read();
    return lines_;
}

} // namespace tavro
