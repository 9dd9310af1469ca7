// gtest first: the X headers define macros (None, Bool) that clash with its names.
#include <gtest/gtest.h>

#include "Support/XvfbServer.hpp"

#include "TavroPlatform/ManualLoop.hpp"
#include "TavroPlatform/X11TrayWatch.hpp"

#include <X11/Xlib.h>

#include <chrono>
#include <string>
#include <vector>

namespace tavro {
namespace {

using namespace std::chrono_literals;

test::XvfbServer* server = nullptr;

// A tray host as far as the tray's selection goes: another client that owns it.
class TrayOwner {
public:
    TrayOwner()
    {
        display_ = XOpenDisplay(server->display().c_str());
        const std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(display_));
        selection_ = XInternAtom(display_, name.c_str(), False);
        const Window window = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
        XSetSelectionOwner(display_, selection_, window, CurrentTime);
        XSync(display_, False);
    }

    // The server lets go of the selection when the host's connection closes.
    ~TrayOwner() { XCloseDisplay(display_); }

    TrayOwner(const TrayOwner&) = delete;
    TrayOwner& operator=(const TrayOwner&) = delete;

    // Gives the selection up while the host runs on.
    void release()
    {
        XSetSelectionOwner(display_, selection_, None, CurrentTime);
        XSync(display_, False);
    }

private:
    Display* display_;
    Atom selection_;
};

class X11TrayWatchTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server = new test::XvfbServer; }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }

    void SetUp() override { ASSERT_TRUE(server->running()) << server->error(); }

    ManualLoop loop;
};

// The loop's clock stands still while it waits: only what the X server announces can
// tell the watch that a tray came or went, never a look on a timer.
TEST_F(X11TrayWatchTest, FollowsTraysAsTheyComeAndGoByWhatTheServerAnnounces)
{
    std::vector<bool> told;
    X11TrayWatch watch(loop, server->display(), [&](bool present) { told.push_back(present); });
    EXPECT_FALSE(watch.present());
    const auto toldSoFar = [&](const std::vector<bool>& expected) {
        return loop.runUntil([&] { return told == expected; }, 5s);
    };
    {
        TrayOwner first;
        ASSERT_TRUE(toldSoFar({true}));
        EXPECT_TRUE(watch.present());
        TrayOwner second; // takes the tray over: still a tray
        second.release();
        ASSERT_TRUE(toldSoFar({true, false}));
        EXPECT_FALSE(watch.present());
    }
    {
        TrayOwner third;
        ASSERT_TRUE(toldSoFar({true, false, true}));
    } // the host ends
    ASSERT_TRUE(toldSoFar({true, false, true, false}));
    EXPECT_FALSE(watch.present());
}

TEST_F(X11TrayWatchTest, ATrayAlreadyThereIsPresentFromTheStartAndNoDisplayHasNone)
{
    TrayOwner tray;
    int told = 0;
    X11TrayWatch watch(loop, server->display(), [&](bool) { ++told; });
    EXPECT_TRUE(watch.present());
    loop.runUntilIdle();
    EXPECT_EQ(told, 0);

    X11TrayWatch nowhere(loop, ":65000", [&](bool) { ++told; });
    EXPECT_FALSE(nowhere.present());
}

} // namespace
} // namespace tavro
