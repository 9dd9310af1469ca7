/*
 * Checks that posting key events counts as possible only when the keyboard's X display can be
 * reached and has the XTEST extension, trying a dead display, a server lacking the extension and a
 * complete one.
 */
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
    {
        // This server can be reached, so a refusal here is down to the disabled extension.
        const test::XvfbServer withoutXTest({"-extension", "XTEST"});
        ASSERT_TRUE(withoutXTest.running()) << withoutXTest.error();
        X11Keyboard keyboard(loop, withoutXTest.display());
        EXPECT_FALSE(Permissions::canPostEvents(keyboard));
        EXPECT_FALSE(Permissions::requestPostEvents(keyboard));
    }
    const test::XvfbServer server;
    ASSERT_TRUE(server.running()) << server.error();
    X11Keyboard keyboard(loop, server.display());
    EXPECT_TRUE(Permissions::canPostEvents(keyboard));
    EXPECT_TRUE(Permissions::requestPostEvents(keyboard));
}

} // namespace
} // namespace tavro
