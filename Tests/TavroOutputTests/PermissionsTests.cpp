#include "TavroOutput/Permissions.hpp"

#include "Support/XvfbServer.hpp"
#include "TavroPlatform/ManualLoop.hpp"
#include "TavroPlatform/X11Keyboard.hpp"

#include <gtest/gtest.h>

namespace tavro {
namespace {

TEST(Permissions, PostingNeedsAReachableDisplayWithXTest)
{
    ManualLoop loop;
    {
        X11Keyboard nothing(loop, ":4711");
        EXPECT_FALSE(Permissions::canPostEvents(nothing));
        EXPECT_FALSE(Permissions::requestPostEvents(nothing));
    }
    const test::XvfbServer server;
    ASSERT_TRUE(server.running()) << server.error();
    X11Keyboard keyboard(loop, server.display());
    EXPECT_TRUE(Permissions::canPostEvents(keyboard));
    EXPECT_TRUE(Permissions::requestPostEvents(keyboard));
    // Nothing to open on Linux; they must simply return.
    Permissions::openAccessibilitySettings();
    Permissions::openAutomationSettings();
}

} // namespace
} // namespace tavro
