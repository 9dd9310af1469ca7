#include "Support/TempFolder.hpp"
#include "TavroApp/TerminationSignals.hpp"
#include "TavroApp/Widgets/DesktopOpener.hpp"

#include <QTest>

#include <gtest/gtest.h>

#include <pthread.h>
#include <signal.h>

#include <csignal>
#include <optional>
#include <string>

namespace tavro {
namespace {

using namespace std::chrono_literals;

// Stands in for xdg-open: notes the path it was given and ends with the status given.
std::filesystem::path opener(const test::TempFolder& folder, int status)
{
    const auto script = folder / ("opener-" + std::to_string(status));
    test::writeText(script, "#!/bin/sh\nprintf '%s' \"$1\" > \"$0.path\"\nexit " + std::to_string(status) + "\n");
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    return script;
}

// xdg-open tells by its status whether it found an application; the desktop's message that
// it found no launcher at all goes only to standard error. Both must reach the user.
TEST(DesktopOpener, TellsWhetherTheOpenerOpenedThePath)
{
    const test::TempFolder folder("tavro-opener");
    const std::filesystem::path target = folder / "qx Tavro" / "Ünits {x}.log";
    const struct {
        const char* name;
        std::filesystem::path program;
        bool opened;
    } cases[] = {
        {"opened", opener(folder, 0), true},
        {"no application for it (xdg-open says 3)", opener(folder, 3), false},
        {"the application failed (xdg-open says 4)", opener(folder, 4), false},
        {"no opener installed", folder / "missing-xdg-open", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<bool> result;
        int calls = 0;
        openWithDesktop(
            target,
            [&](bool opened) {
                result = opened;
                ++calls;
            },
            QString::fromStdString(c.program.string()));
        EXPECT_FALSE(result.has_value()); // never from within the call
        ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 10000));
        EXPECT_EQ(*result, c.opened);
        QTest::qWait(50);
        EXPECT_EQ(calls, 1);
        if (std::filesystem::exists(c.program)) {
            EXPECT_EQ(test::readText(c.program.string() + ".path"), target.string());
        }
    }
}

// A relative path that reads like an option reaches the opener as the path it is.
TEST(DesktopOpener, HandsOverAbsolutePaths)
{
    const test::TempFolder folder("tavro-opener");
    const auto program = opener(folder, 0);
    bool finished = false;
    openWithDesktop("--help", [&](bool) { finished = true; }, QString::fromStdString(program.string()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished; }, 10000));
    EXPECT_EQ(test::readText(program.string() + ".path"), (std::filesystem::current_path() / "--help").string());
}

// The program blocks the termination signals, which it reads from a signalfd, and may ignore
// others. What it opens must not inherit either: the opener hands them on to the file
// manager or editor it starts (bash does, where it is /bin/sh), which would then ignore
// Ctrl+C, SIGTERM and the SIGHUP at logout. The stub notes what its own child inherited.
TEST(DesktopOpener, OpenerStartsWithNoSignalBlockedOrIgnored)
{
    const test::TempFolder folder("tavro-opener");
    const auto program = folder / "recording-opener";
    test::writeText(program, "#!/bin/bash\ngrep -E '^Sig(Blk|Ign):' /proc/self/status > \"$0.signals\"\n");
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);

    sigset_t before;
    pthread_sigmask(SIG_SETMASK, nullptr, &before);
    TerminationSignals::block();
    const auto userHandler = std::signal(SIGUSR1, SIG_IGN);
    bool finished = false;
    openWithDesktop(folder.path(), [&](bool) { finished = true; }, QString::fromStdString(program.string()));
    const bool ended = QTest::qWaitFor([&] { return finished; }, 10000);
    std::signal(SIGUSR1, userHandler);
    pthread_sigmask(SIG_SETMASK, &before, nullptr);

    ASSERT_TRUE(ended);
    EXPECT_EQ(test::readText(program.string() + ".signals"), "SigBlk:\t0000000000000000\nSigIgn:\t0000000000000000\n");
}

} // namespace
} // namespace tavro
