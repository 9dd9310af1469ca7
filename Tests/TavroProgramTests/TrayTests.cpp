// Qt and gtest first: the X headers (also through ProgramTest.hpp) define macros (None,
// Bool, KeyPress) that clash with them.
#include "TavroConfig/ConfigStore.hpp"
#include "TavroTypingTests/TextFieldWindow.hpp"

#include <QProcess>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "TavroProgramTests/ProgramTest.hpp"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <optional>

namespace tavro {
namespace {

using ::testing::HasSubstr;

bool classIs(Display* display, Window window, const char* name)
{
    XClassHint hint{};
    if (!XGetClassHint(display, window, &hint)) {
        return false;
    }
    const bool same = hint.res_name && std::string_view(hint.res_name) == name;
    XFree(hint.res_name);
    XFree(hint.res_class);
    return same;
}

std::vector<Window> childrenOf(Display* display, Window window)
{
    Window root, parent;
    Window* children = nullptr;
    unsigned count = 0;
    std::vector<Window> result;
    if (XQueryTree(display, window, &root, &parent, &children, &count)) {
        result.assign(children, children + count);
        XFree(children);
    }
    return result;
}

// The program's window shown inside another program's window: the icon, embedded in the tray.
std::optional<Window> embeddedIcon(Display* display, Window parent, int depth = 0)
{
    for (const Window child : childrenOf(display, parent)) {
        XWindowAttributes attributes;
        if (depth > 0 && classIs(display, child, "qx_tavro") && XGetWindowAttributes(display, child, &attributes) &&
            attributes.map_state == IsViewable) {
            return child;
        }
        if (const auto found = embeddedIcon(display, child, depth + 1)) {
            return found;
        }
    }
    return std::nullopt;
}

// Whether a popup menu of the program is on the screen: a window of its own that no
// window manager frames (override-redirect) and that is not a tooltip.
bool menuShown(Display* display)
{
    const Atom windowType = XInternAtom(display, "_NET_WM_WINDOW_TYPE", False);
    const Atom tooltip = XInternAtom(display, "_NET_WM_WINDOW_TYPE_TOOLTIP", False);
    for (const Window child : childrenOf(display, DefaultRootWindow(display))) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, child, &attributes) || attributes.map_state != IsViewable ||
            !attributes.override_redirect || !classIs(display, child, "qx_tavro")) {
            continue;
        }
        Atom type;
        int format;
        unsigned long length = 0, remaining;
        unsigned char* data = nullptr;
        XGetWindowProperty(display, child, windowType, 0, 16, False, XA_ATOM, &type, &format, &length, &remaining,
                           &data);
        const Atom* types = reinterpret_cast<Atom*>(data);
        const bool isTooltip = data && std::find(types, types + length, tooltip) != types + length;
        if (data) {
            XFree(data);
        }
        if (!isTooltip) {
            return true;
        }
    }
    return false;
}

QPoint middle(Display* display, Window window)
{
    XWindowAttributes attributes;
    XGetWindowAttributes(display, window, &attributes);
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), attributes.width / 2, attributes.height / 2,
                          &x, &y, &child);
    return QPoint(x, y);
}

void storeOneDevice(const std::filesystem::path& file)
{
    DeviceProfile idle{.name = "Idle", .enabled = false, .source = SourceKind::Serial{.path = "/dev/null-idle"}};
    ConfigStore(file).save(AppConfig{.devices = {idle}});
}

TEST_F(ProgramTest, TheIconSitsInTheTrayAndItsMenuEndsTheProgram)
{
    storeOneDevice(configFile);
    QProcess& program = start();
    ASSERT_TRUE(waitUntilLaunched());
    std::optional<Window> icon;
    ASSERT_TRUE(runEventsUntil([&] { return (icon = embeddedIcon(display, DefaultRootWindow(display))).has_value(); },
                               10000));

    // A left click opens the menu, whose key equivalent for quitting works while it is open.
    // The tray may still be placing the icon when it is first seen: a click that went past
    // it is made again where the icon is then.
    ASSERT_TRUE(runEventsUntil(
        [&] {
            click(middle(display, *icon), Button1);
            return runEventsUntil([&] { return menuShown(display); }, 3000);
        },
        12000));
    press({XK_Control_L}, XK_q);
    ASSERT_TRUE(program.waitForFinished(10000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_EQ(logLines().back(), "End");
    EXPECT_FALSE(windowShown(display, "qx Tavro – Settings"));
}

class NoTrayProgramTest : public ProgramTest {
protected:
    NoTrayProgramTest() { withTray = false; }
};

// Nobody is left with a program running out of sight.
TEST_F(NoTrayProgramTest, TheSettingsOpenAfterTheGracePeriodAndClosingThemEndsTheProgram)
{
    storeOneDevice(configFile);
    QProcess& program = start(QProcess::ForwardedOutputChannel);
    ASSERT_TRUE(waitUntilLaunched());
    EXPECT_FALSE(windowShown(display, "qx Tavro – Settings"));
    ASSERT_TRUE(runEventsUntil([&] { return windowShown(display, "qx Tavro – Settings"); }, 15000));
    EXPECT_THAT(program.readAllStandardError().toStdString(), HasSubstr("no system tray"));

    closeWindow(display, "qx Tavro – Settings");
    ASSERT_TRUE(program.waitForFinished(10000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_EQ(logLines().back(), "End");
}

// The panel often starts after the program at login. Once it is there the icon shows, and
// closing the settings window no longer ends the program.
TEST_F(NoTrayProgramTest, ATrayThatStartsLaterGetsTheIcon)
{
    storeOneDevice(configFile);
    QProcess& program = start(QProcess::ForwardedOutputChannel);
    ASSERT_TRUE(waitUntilLaunched());
    ASSERT_TRUE(runEventsUntil([&] { return windowShown(display, "qx Tavro – Settings"); }, 15000));

    tray.emplace(desktop->server().display());
    ASSERT_TRUE(tray->running()) << tray->error();
    EXPECT_TRUE(runEventsUntil([&] { return embeddedIcon(display, DefaultRootWindow(display)).has_value(); }, 10000));
    closeWindow(display, "qx Tavro – Settings");
    EXPECT_FALSE(program.waitForFinished(1000));
    endAndExpectEnd(program, [this] { return logLines(); });
}

} // namespace
} // namespace tavro
