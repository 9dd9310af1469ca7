// Qt first: the X headers define macros (None, Bool, KeyPress) that clash with it.
#include "TavroTypingTests/TextFieldWindow.hpp"

#include "TavroProgramTests/ProgramTest.hpp"

#include "TavroAppModel/AppLog.hpp"
#include "TavroConfig/DevelopmentBuild.hpp"
#include "TavroCore/Loc.hpp"

#include <X11/extensions/XTest.h>

#include <sys/stat.h>

#include <algorithm>
#include <fstream>

namespace tavro {

namespace {

// Copies the root window's children so that Xlib's array can be freed here. A failed query gives
// an empty list, the same as a screen without windows.
std::vector<Window> topLevelWindows(Display* display)
{
    Window root, parent;
    Window* children = nullptr;
    unsigned count = 0;
    std::vector<Window> windows;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        windows.assign(children, children + count);
        XFree(children);
    }
    return windows;
}

} // namespace

// Builds the line from the inside out, as the log nests it: with untranslated texts, "Balance" and
// "12.34 g" give "Output Balance: 12.34 g Errors: Typing: " and then the reason. The space before
// "Errors" belongs to that text, not to the outer one.
std::string notTyped(const std::string& device, const std::string& value, const char* reason)
{
    const std::string error = Loc::loc("Typing") + ": " + Loc::loc(reason);
    const std::string errors = Loc::loc(" Errors: {errors}", {{"errors", error}});
    return Loc::loc("Output {name}: {value}{errors}", {{"name", device}, {"value", value}, {"errors", errors}});
}

// Looks only at direct children of the root, so it relies on windows not being put into a window
// manager's frame.
bool windowShown(Display* display, const std::string& title)
{
    Window root, parent;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        return false;
    }
    const Atom name = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    bool found = false;
    for (unsigned index = 0; index < count && !found; ++index) {
        XWindowAttributes attributes;
        // A window can exist with its title set and still be hidden; only a viewable one counts as
        // shown. A window that has gone since the query is skipped as well.
        if (!XGetWindowAttributes(display, children[index], &attributes) || attributes.map_state != IsViewable) {
            continue;
        }
        Atom type;
        int format;
        unsigned long length, remaining;
        unsigned char* data = nullptr;
        // The length 1024 counts 32-bit units, so up to 4096 bytes of the title are read; a longer
        // title would be cut and not match.
        if (XGetWindowProperty(display, children[index], name, 0, 1024, False, utf8, &type, &format, &length,
                               &remaining, &data) == Success && data) {
            found = std::string(reinterpret_cast<char*>(data), length) == title;
            XFree(data);
        }
    }
    XFree(children);
    return found;
}

// Unlike windowShown, this does not ask whether the window is visible, and it sends the request to
// every window with the title.
void closeWindow(Display* display, const std::string& title)
{
    const Atom name = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    for (const Window child : topLevelWindows(display)) {
        unsigned char* data = nullptr;
        Atom type;
        int format;
        unsigned long length, remaining;
        if (XGetWindowProperty(display, child, name, 0, 1024, False, utf8, &type, &format, &length, &remaining,
                               &data) != Success || !data) {
            continue;
        }
        const bool match = std::string(reinterpret_cast<char*>(data), length) == title;
        XFree(data);
        if (!match) {
            continue;
        }
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = child;
        event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
        // Format 32 makes the server treat the data as longs, which is why the atom and the time
        // go into data.l.
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        // With an empty event mask the server delivers the event to the client that created the
        // window.
        XSendEvent(display, child, False, NoEventMask, &event);
        XSync(display, False);
    }
}

// One X server serves the whole suite, so whatever a test leaves on it would be seen by the next
// one; TearDown therefore ends the programs.
void ProgramTest::SetUpTestSuite()
{
    desktop = new test::XvfbApplication;
}

void ProgramTest::TearDownTestSuite()
{
    delete desktop;
    desktop = nullptr;
}

void ProgramTest::SetUp()
{
    // A failed assertion here skips the test body, but TearDown still runs and has to cope with a
    // half-finished set-up, hence its check of display.
    ASSERT_TRUE(desktop->server().running()) << desktop->server().error();
    display = XOpenDisplay(desktop->server().display().c_str());
    ASSERT_NE(display, nullptr);
    // The runtime folder must be open to its owner only, whatever the umask left, as the XDG base
    // directory rules demand.
    std::filesystem::create_directories(folder / "run");
    ::chmod((folder / "run").c_str(), 0700);
    if (withTray) {
        tray.emplace(desktop->server().display());
        ASSERT_TRUE(tray->running()) << tray->error();
    }
}

void ProgramTest::TearDown()
{
    for (auto& process : processes) {
        if (process->state() != QProcess::NotRunning) {
            // SIGKILL also ends a program that a test has left stopped with SIGSTOP, which would
            // not act on SIGTERM.
            process->kill();
            process->waitForFinished();
        }
    }
    tray.reset();
    if (display) {
        XCloseDisplay(display);
    }
}

QProcess& ProgramTest::start(QProcess::ProcessChannelMode channels)
{
    // Starts from the environment of the test run, so whatever could lead the program to the
    // user's own display, settings or bus is replaced or removed below.
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", QString::fromStdString(desktop->server().display()));
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.insert("XDG_CONFIG_HOME", QString::fromStdString((folder / "config").string()));
    environment.insert("XDG_STATE_HOME", QString::fromStdString((folder / "state").string()));
    environment.insert("XDG_RUNTIME_DIR", QString::fromStdString((folder / "run").string()));
    environment.insert("QX_TAVRO_CONFIG", QString::fromStdString(configFile.string()));
    environment.insert("LSAN_OPTIONS", "suppressions=" QX_TAVRO_LEAK_SUPPRESSIONS);
    environment.remove("QX_TAVRO_SHOW_SETTINGS");
    if (sessionBus) {
        environment.insert("DBUS_SESSION_BUS_ADDRESS", *sessionBus);
    } else {
        environment.remove("DBUS_SESSION_BUS_ADDRESS");
    }
    // The vector holds pointers, so a reference returned earlier stays valid when a second program
    // is started.
    auto& process = *processes.emplace_back(std::make_unique<QProcess>());
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(channels);
    process.start(QX_TAVRO_PROGRAM, {});
    // ASSERT_TRUE needs a function returning void, so a failed start is recorded here and the
    // process is returned all the same.
    EXPECT_TRUE(process.waitForStarted());
    return process;
}

std::vector<std::string> ProgramTest::logLines() const
{
    std::vector<std::string> lines;
    // The program under test is of this test's build type, and so is its log's name.
    std::ifstream file(folder / "state" / "Logs" / std::string(AppLog::fileName(isDevelopmentBuild())));
    for (std::string line; std::getline(file, line);) {
        // Drops the text before the first space, so "x End" becomes "End". A line without a space
        // stays whole, because npos + 1 wraps to 0.
        lines.push_back(line.substr(line.find(' ') + 1));
    }
    return lines;
}

// Matches prefixes, so "Start " counts whatever follows it. The file is read anew on each call,
// which lets callers poll it.
std::size_t ProgramTest::logged(std::string_view start) const
{
    const auto lines = logLines();
    return std::ranges::count_if(lines, [&](const std::string& line) { return line.starts_with(start); });
}

bool ProgramTest::waitUntilLaunched() const
{
    return runEventsUntil([this] { return logged("Post events permission") > 0; }, 10000);
}

// Takes a function, not a list, because the lines must be read after the process has ended; "End"
// is not there before.
void ProgramTest::endAndExpectEnd(QProcess& process, const std::function<std::vector<std::string>()>& lines)
{
    process.terminate(); // SIGTERM
    ASSERT_TRUE(process.waitForFinished(10000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
    ASSERT_FALSE(lines().empty());
    EXPECT_EQ(lines().back(), "End");
}

// For Control and F5 the server sees Control down, F5 down, F5 up, Control up. A modifier left
// down would change later keys on the shared server.
void ProgramTest::press(std::vector<KeySym> modifiers, KeySym key) const
{
    const auto code = [this](KeySym symbol) { return XKeysymToKeycode(display, symbol); };
    for (const KeySym modifier : modifiers) {
        XTestFakeKeyEvent(display, code(modifier), True, CurrentTime);
    }
    XTestFakeKeyEvent(display, code(key), True, CurrentTime);
    XTestFakeKeyEvent(display, code(key), False, CurrentTime);
    for (const KeySym modifier : modifiers) {
        XTestFakeKeyEvent(display, code(modifier), False, CurrentTime);
    }
    // Waits until the server has processed the events, not until the program has reacted; callers
    // wait for that themselves.
    XSync(display, False);
}

void ProgramTest::click(QPoint point, unsigned button) const
{
    // Button events carry no position and land where the pointer is, so it has to move first.
    XTestFakeMotionEvent(display, DefaultScreen(display), point.x(), point.y(), CurrentTime);
    XTestFakeButtonEvent(display, button, True, CurrentTime);
    XTestFakeButtonEvent(display, button, False, CurrentTime);
    XSync(display, False);
}

bool ProgramTest::keyboardGrabbed() const
{
    // A window that is not shown cannot be given the keyboard; the server says whether
    // another client has it before it looks at that, and grabs nothing.
    XSetWindowAttributes attributes{};
    // An InputOnly window must have depth and border width 0, or the server refuses to create it.
    const Window unshown =
        XCreateWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, InputOnly, CopyFromParent, 0, &attributes);
    // With the keyboard free the answer is GrabNotViewable, so only AlreadyGrabbed means that
    // another client holds it.
    const bool grabbed =
        XGrabKeyboard(display, unshown, False, GrabModeAsync, GrabModeAsync, CurrentTime) == AlreadyGrabbed;
    XDestroyWindow(display, unshown);
    XSync(display, False);
    return grabbed;
}

} // namespace tavro
