#include "TavroOutput/Permissions.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

extern char** environ;

namespace tavro {
namespace {

// Sets DISPLAY for one test and puts the old value back.
class DisplayScope {
public:
    explicit DisplayScope(const std::string& display)
    {
        if (const char* old = std::getenv("DISPLAY")) {
            old_ = old;
        }
        ::setenv("DISPLAY", display.c_str(), 1);
    }
    ~DisplayScope()
    {
        if (old_) {
            ::setenv("DISPLAY", old_->c_str(), 1);
        } else {
            ::unsetenv("DISPLAY");
        }
    }
    DisplayScope(const DisplayScope&) = delete;
    DisplayScope& operator=(const DisplayScope&) = delete;

private:
    std::optional<std::string> old_;
};

// An Xvfb server on a display number of its own choosing, which it reports through a pipe.
// -noreset: by default the server resets when its last client leaves, and refuses the
// next connection while it does.
class Xvfb {
public:
    Xvfb()
    {
        int fds[2];
        if (::pipe(fds) != 0) {
            return;
        }
        const std::string writeEnd = std::to_string(fds[1]);
        char* argv[] = {const_cast<char*>("Xvfb"), const_cast<char*>("-displayfd"), const_cast<char*>(writeEnd.c_str()),
                        const_cast<char*>("-nolisten"), const_cast<char*>("tcp"), const_cast<char*>("-noreset"),
                        nullptr};
        const int spawned = ::posix_spawn(&pid_, "/usr/bin/Xvfb", nullptr, nullptr, argv, environ);
        ::close(fds[1]);
        if (spawned != 0) {
            pid_ = 0;
            ::close(fds[0]);
            return;
        }
        std::string number;
        char c = 0;
        while (::read(fds[0], &c, 1) == 1 && c != '\n') {
            number += c;
        }
        ::close(fds[0]);
        if (!number.empty()) {
            display_ = ":" + number;
        }
    }
    ~Xvfb()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;

    const std::optional<std::string>& display() const { return display_; }

private:
    pid_t pid_ = 0;
    std::optional<std::string> display_;
};

TEST(Permissions, PostingNeedsAReachableDisplayWithXTest)
{
    {
        const DisplayScope nothing(":4711");
        EXPECT_FALSE(Permissions::canPostEvents());
        EXPECT_FALSE(Permissions::requestPostEvents());
    }
    const Xvfb server;
    ASSERT_TRUE(server.display().has_value()) << "Xvfb did not start";
    const DisplayScope scope(*server.display());
    EXPECT_TRUE(Permissions::canPostEvents());
    EXPECT_TRUE(Permissions::requestPostEvents());
    // Nothing to open on Linux; they must simply return.
    Permissions::openAccessibilitySettings();
    Permissions::openAutomationSettings();
}

} // namespace
} // namespace tavro
