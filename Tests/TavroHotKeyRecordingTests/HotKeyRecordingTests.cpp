// Qt and gtest first: the X headers define macros (None, Bool, KeyPress) that clash with them.
#include "Support/XvfbApplication.hpp"
#include "TavroApp/Editor/HotKeyField.hpp"
#include "TavroApp/Editor/TriggerTab.hpp"
#include "TavroEngine/HotKeyCenter.hpp"
#include "TavroPlatformQt/QtMainLoop.hpp"

#include <QAbstractButton>
#include <QLineEdit>
#include <QShortcut>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "TavroPlatform/X11HotKeys.hpp"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <vector>

namespace tavro {
namespace {

constexpr std::uint32_t command = 256, shift = 512, option = 2048, control = 4096;

// One server and application for the program; every test leaves the keyboard as it found it.
test::XvfbApplication* desktop = nullptr;

// The commands tab of a device with one command, in a focused window that also has a
// text field and the editor's Ctrl+Return; keys come from another X client through XTest.
class HotKeyRecording : public ::testing::Test {
protected:
    static void SetUpTestSuite() { desktop = new test::XvfbApplication; }

    static void TearDownTestSuite()
    {
        delete desktop;
        desktop = nullptr;
    }

    void SetUp() override
    {
        // Recording must be tested: a missing Xvfb is a failure, never a skip.
        ASSERT_TRUE(desktop->server().running()) << desktop->server().error();
        other = XOpenDisplay(desktop->server().display().c_str());
        ASSERT_NE(other, nullptr);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(typing);
        layout->addWidget(new TriggerTab(draft));
        QObject::connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), &window), &QShortcut::activated,
                         [this] { ++applied; });
        window.show();
        window.activateWindow();
        typing->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([this] { return window.isActiveWindow() && typing->hasFocus(); }, 5000));
        field = window.findChild<HotKeyField*>("hotKey");
        ASSERT_NE(field, nullptr);
    }

    void TearDown() override
    {
        if (other) {
            XCloseDisplay(other);
        }
    }

    KeyCode code(KeySym keysym) { return XKeysymToKeycode(other, keysym); }

    // Presses and releases the key with the modifier keys held, as a user does.
    void pressKey(const std::vector<KeySym>& modifiers, KeyCode key)
    {
        for (const KeySym modifier : modifiers) {
            XTestFakeKeyEvent(other, code(modifier), True, CurrentTime);
        }
        XTestFakeKeyEvent(other, key, True, CurrentTime);
        XTestFakeKeyEvent(other, key, False, CurrentTime);
        for (const KeySym modifier : modifiers) {
            XTestFakeKeyEvent(other, code(modifier), False, CurrentTime);
        }
        XSync(other, False);
    }

    void press(const std::vector<KeySym>& modifiers, KeySym key) { pressKey(modifiers, code(key)); }

    // Lets the presses sent so far arrive.
    void settle()
    {
        XTestFakeKeyEvent(other, code(XK_Shift_L), True, CurrentTime);
        XTestFakeKeyEvent(other, code(XK_Shift_L), False, CurrentTime);
        XSync(other, False);
        QTest::qWait(100);
    }

    // Starts recording, presses, and waits until recording has ended.
    bool recorded(const std::vector<KeySym>& modifiers, KeyCode key)
    {
        field->start();
        pressKey(modifiers, key);
        return QTest::qWaitFor([this] { return !field->isRecording(); }, 5000);
    }

    std::optional<HotKeySpec> stored() { return draft.draft().triggers[0].hotKey; }

    DraftHolder draft{
        DeviceProfile{.name = "Scale", .source = SourceKind::Serial{}, .triggers = {Trigger{.name = "Print"}}}};
    QWidget window;
    QLineEdit* typing = new QLineEdit;
    HotKeyField* field = nullptr;
    Display* other = nullptr;
    int applied = 0;
};

TEST_F(HotKeyRecording, CombinationsAreStoredInTheHotKeyNumbering)
{
    const struct {
        std::vector<KeySym> modifiers;
        KeySym key;
        HotKeySpec expected;
    } cases[] = {
        {{XK_Super_L, XK_Shift_L}, XK_s, {1, command + shift, "⇧⌘S"}},
        {{XK_Control_L, XK_Alt_L}, XK_f, {3, control + option, "⌃⌥F"}},
        {{XK_Shift_L, XK_Super_L}, XK_1, {18, command + shift, "⇧⌘!"}},
        {{XK_Control_L, XK_Alt_L, XK_Shift_L, XK_Super_L}, XK_a, {0, 6912, "⌃⌥⇧⌘A"}},
        {{XK_Control_L}, XK_F5, {96, control, "⌃?"}},
        {{XK_Alt_L}, XK_space, {49, option, "⌥ "}},
        {{XK_Control_L}, XK_KP_Enter, {76, control, "⌃?"}},
        {{XK_Control_L}, XK_Return, {36, control, "⌃?"}}, // not the window's Ctrl+Return
    };
    for (const auto& [modifiers, key, expected] : cases) {
        SCOPED_TRACE(expected.display.str());
        ASSERT_TRUE(recorded(modifiers, code(key)));
        EXPECT_EQ(stored(), expected);
    }
    settle();
    EXPECT_EQ(applied, 0);
    EXPECT_EQ(typing->text(), "");
}

TEST_F(HotKeyRecording, KeysThatAreNoShortcutKeepRecording)
{
    const HotKeySpec before{1, command + shift, "⇧⌘S"};
    draft.edit([&](DeviceProfile& profile) { profile.triggers[0].hotKey = before; });
    field->start();
    press({}, XK_Control_L);              // a modifier alone
    press({XK_Control_L}, XK_Shift_L);    // modifiers together
    press({}, XK_s);                      // no modifier: swallowed, not typed
    press({XK_Control_L}, XK_Pause);      // a key of no stored position
    settle();
    EXPECT_TRUE(field->isRecording());
    EXPECT_EQ(typing->text(), "");

    press({XK_Super_L}, XK_Escape);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !field->isRecording(); }, 5000));
    EXPECT_EQ(stored(), before);
}

// The key code is chosen so that registering it grabs the key that was pressed, whatever
// the layout: here Y and Z trade places, as on a German keyboard.
TEST_F(HotKeyRecording, RecordedShortcutIsTheOneGrabbed)
{
    const KeyCode keyY = code(XK_y), keyZ = code(XK_z);
    const auto assign = [this](KeyCode key, KeySym lower, KeySym upper) {
        KeySym keysyms[] = {lower, upper};
        XChangeKeyboardMapping(other, key, 2, keysyms, 1);
    };
    assign(keyY, XK_z, XK_Z);
    assign(keyZ, XK_y, XK_Y);
    XSync(other, False);
    QTest::qWait(200);

    ASSERT_TRUE(recorded({XK_Control_L, XK_Alt_L}, keyY));
    ASSERT_TRUE(stored());
    EXPECT_EQ(*stored(), (HotKeySpec{6, control + option, "⌃⌥Z"}));

    QtMainLoop loop;
    HotKeyCenter center;
    center.setBackend(std::make_shared<X11HotKeys>(loop), loop);
    int fired = 0;
    ASSERT_TRUE(center.registerHotKey(*stored(), [&fired] { ++fired; }));
    pressKey({XK_Control_L, XK_Alt_L}, keyZ);
    settle();
    EXPECT_EQ(fired, 0);
    pressKey({XK_Control_L, XK_Alt_L}, keyY);
    EXPECT_TRUE(QTest::qWaitFor([&fired] { return fired == 1; }, 5000));

    center.unregisterAll();
    assign(keyY, XK_y, XK_Y);
    assign(keyZ, XK_z, XK_Z);
    XSync(other, False);
}

} // namespace
} // namespace tavro
