// gtest first: the X headers define macros (None, Bool) that clash with its names.
#include <gtest/gtest.h>

#include "Support/XvfbServer.hpp"

#include "TavroEngine/HotKeyCenter.hpp"
#include "TavroPlatform/ManualLoop.hpp"
#include "TavroPlatform/X11ErrorTrap.hpp"
#include "TavroPlatform/X11HotKeyModifiers.hpp"
#include "TavroPlatform/X11HotKeys.hpp"

#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

namespace tavro {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr std::uint32_t command = 256, shift = 512, option = 2048, control = 4096;
// Stored key codes.
constexpr std::uint32_t keyS = 1, keyF5 = 96;

// One server for the program; every test leaves it without grabs, locks or held keys.
test::XvfbServer* server = nullptr;

class X11HotKeysTest : public testing::Test {
protected:
    static void SetUpTestSuite() { server = new test::XvfbServer; }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(server->running()) << server->error();
        other = XOpenDisplay(server->display().c_str());
        ASSERT_NE(other, nullptr);
        center.setBackend(std::make_shared<X11HotKeys>(loop, server->display()), loop);
    }

    void TearDown() override
    {
        if (other) {
            XkbLockModifiers(other, XkbUseCoreKbd, 0xFF, 0);
            XCloseDisplay(other);
        }
    }

    HotKeyCenter::Action count() { return [this] { ++fired; }; }

    KeyCode code(KeySym keysym) { return XKeysymToKeycode(other, keysym); }

    // Presses the key with the modifier keys held, through another client, keeping it down
    // for `hold` while the loop runs.
    void press(std::vector<KeySym> modifiers, KeySym key, std::chrono::milliseconds hold = 0ms)
    {
        for (const KeySym modifier : modifiers) {
            XTestFakeKeyEvent(other, code(modifier), True, CurrentTime);
        }
        XTestFakeKeyEvent(other, code(key), True, CurrentTime);
        XSync(other, False);
        runFor(hold);
        XTestFakeKeyEvent(other, code(key), False, CurrentTime);
        for (const KeySym modifier : modifiers) {
            XTestFakeKeyEvent(other, code(modifier), False, CurrentTime);
        }
        XSync(other, False);
    }

    void runFor(std::chrono::milliseconds duration)
    {
        const auto end = Clock::now() + duration;
        do {
            loop.runUntilIdle();
            std::this_thread::sleep_for(2ms);
        } while (Clock::now() < end);
    }

    // Runs the loop until the count is reached, then a while longer to see that no more
    // come; the count at the end.
    int firedAfterPressing(int expected)
    {
        const auto deadline = Clock::now() + 3s;
        while (fired < expected && Clock::now() < deadline) {
            runFor(5ms);
        }
        runFor(150ms);
        return fired;
    }

    // Whether the other client may grab the combination with every lock combination.
    bool otherMayGrab(KeySym key, unsigned modifiers)
    {
        X11ErrorTrap trap(other);
        for (const unsigned locks : lockCombinations(lockModifiers(other))) {
            XGrabKey(other, code(key), modifiers | locks, DefaultRootWindow(other), False, GrabModeAsync,
                     GrabModeAsync);
        }
        trap.sync();
        return !trap.failed();
    }

    unsigned numLock() { return XkbKeysymToModifiers(other, XK_Num_Lock); }

    Display* other = nullptr;
    ManualLoop loop;
    HotKeyCenter center;
    int fired = 0;
};

TEST_F(X11HotKeysTest, ShortcutFiresOnceWhateverLocksAreOn)
{
    ASSERT_NE(numLock(), 0u);
    ASSERT_TRUE(center.registerHotKey(HotKeySpec{keyS, command + shift, "⇧⌘S"}, count()));
    const unsigned lockStates[] = {0, numLock(), LockMask, numLock() | LockMask};
    int expected = 0;
    for (const unsigned locks : lockStates) {
        SCOPED_TRACE(locks);
        XkbLockModifiers(other, XkbUseCoreKbd, 0xFF, locks);
        press({XK_Super_L, XK_Shift_L}, XK_s);
        EXPECT_EQ(firedAfterPressing(++expected), expected);
    }
}

TEST_F(X11HotKeysTest, OtherCombinationsOfTheKeyDoNotFire)
{
    ASSERT_TRUE(center.registerHotKey(HotKeySpec{keyF5, control, "⌃F5"}, count()));
    press({}, XK_F5);
    press({XK_Control_L, XK_Shift_L}, XK_F5);
    press({XK_Control_L}, XK_F6);
    EXPECT_EQ(firedAfterPressing(0), 0);
    press({XK_Control_L}, XK_F5);
    EXPECT_EQ(firedAfterPressing(1), 1);
}

TEST_F(X11HotKeysTest, HeldKeyRepeatsButFiresOnce)
{
    ASSERT_TRUE(center.registerHotKey(HotKeySpec{keyF5, control, "⌃F5"}, count()));
    XkbSetAutoRepeatRate(other, XkbUseCoreKbd, 50, 10);
    XAutoRepeatOn(other);
    press({XK_Control_L}, XK_F5, 400ms);
    EXPECT_EQ(firedAfterPressing(1), 1);
    // Released, the next press counts again.
    press({XK_Control_L}, XK_F5);
    EXPECT_EQ(firedAfterPressing(2), 2);
}

// Another client holds the combination, either plainly or only with Num Lock on: refused,
// and none of the grabs made for it stays behind.
TEST_F(X11HotKeysTest, CombinationHeldByAnotherClientIsRefused)
{
    for (const unsigned heldLocks : {0u, numLock()}) {
        SCOPED_TRACE(heldLocks);
        Display* holder = XOpenDisplay(server->display().c_str());
        ASSERT_NE(holder, nullptr);
        {
            X11ErrorTrap trap(holder);
            XGrabKey(holder, code(XK_F5), ControlMask | heldLocks, DefaultRootWindow(holder), False, GrabModeAsync,
                     GrabModeAsync);
        }

        EXPECT_FALSE(center.registerHotKey(HotKeySpec{keyF5, control, "⌃F5"}, count()));
        XCloseDisplay(holder);
        EXPECT_TRUE(otherMayGrab(XK_F5, ControlMask));
        XUngrabKey(other, AnyKey, AnyModifier, DefaultRootWindow(other));
        XSync(other, False);
    }
}

TEST_F(X11HotKeysTest, DuplicateInThisProcessIsRefused)
{
    int second = 0;
    ASSERT_TRUE(center.registerHotKey(HotKeySpec{keyF5, control, "⌃F5"}, count()));
    EXPECT_FALSE(center.registerHotKey(HotKeySpec{keyF5, control, "⌃F5 again"}, [&] { ++second; }));
    press({XK_Control_L}, XK_F5);
    EXPECT_EQ(firedAfterPressing(1), 1);
    EXPECT_EQ(second, 0);
}

TEST_F(X11HotKeysTest, UnregisterAllLetsOtherClientsGrab)
{
    ASSERT_TRUE(center.registerHotKey(HotKeySpec{keyF5, control, "⌃F5"}, count()));
    ASSERT_TRUE(center.registerHotKey(HotKeySpec{keyS, command + shift, "⇧⌘S"}, count()));
    EXPECT_FALSE(otherMayGrab(XK_F5, ControlMask));

    center.unregisterAll();
    EXPECT_TRUE(otherMayGrab(XK_F5, ControlMask));
    EXPECT_TRUE(otherMayGrab(XK_s, Mod4Mask | ShiftMask));
    // The other client now gets the press; nothing here fires.
    press({XK_Control_L}, XK_F5);
    EXPECT_EQ(firedAfterPressing(0), 0);
}

// The server switches terminals on these before any client sees them: reported as taken.
TEST_F(X11HotKeysTest, TerminalSwitchCombinationsAreRefused)
{
    // Stored codes of F1 to F12.
    for (const std::uint32_t key : {122u, 120u, 99u, 118u, 96u, 97u, 98u, 100u, 101u, 109u, 103u, 111u}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(center.registerHotKey(HotKeySpec{key, control + option, "⌥⌃F"}, count()));
    }
    // The keys under other modifiers, and the modifiers with another key, switch nothing.
    EXPECT_TRUE(center.registerHotKey(HotKeySpec{122, control + option + shift, "⇧⌥⌃F1"}, count()));
    EXPECT_TRUE(center.registerHotKey(HotKeySpec{122, control, "⌃F1"}, count()));
    EXPECT_TRUE(center.registerHotKey(HotKeySpec{keyS, control + option, "⌥⌃S"}, count()));
    press({XK_Control_L, XK_Alt_L}, XK_s);
    EXPECT_EQ(firedAfterPressing(1), 1);
    center.unregisterAll();
}

TEST_F(X11HotKeysTest, KeyWithoutPlaceOnTheKeyboardIsRefused)
{
    // The command key itself, and a code of no key.
    EXPECT_FALSE(center.registerHotKey(HotKeySpec{55, control, "⌃⌘"}, count()));
    EXPECT_FALSE(center.registerHotKey(HotKeySpec{500, control, "?"}, count()));
}

TEST(X11HotKeys, WithoutDisplayShortcutsAreRefused)
{
    ManualLoop loop;
    HotKeyCenter center;
    center.setBackend(std::make_shared<X11HotKeys>(loop, "unix:59999"), loop);
    EXPECT_FALSE(center.registerHotKey(HotKeySpec{keyF5, control, "⌃F5"}, [] {}));
}

} // namespace
} // namespace tavro
