// Qt first: the X headers define macros (KeyPress, None, Bool) that clash with Qt names.
#include "TextFieldWindow.hpp"
#include "Support/XvfbApplication.hpp"

#include "TavroCore/Loc.hpp"
#include "TavroOutput/KeystrokeTyper.hpp"
#include "TavroPlatform/X11Keyboard.hpp"
#include "TavroPlatformQt/QtMainLoop.hpp"
#include "TavroPlatformQt/QtPasteboard.hpp"

#include <QClipboard>
#include <QMimeData>

#include <gtest/gtest.h>

#include "FocusMover.hpp"
#include "OtherClientWindow.hpp"
#include "PasteTarget.hpp"
#include "TavroPlatform/X11Focus.hpp"
#include "TavroPlatform/X11Keymap.hpp"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>
#include <X11/keysym.h>

#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <thread>

namespace tavro {
namespace {

using namespace std::chrono_literals;
using test::XvfbApplication;

constexpr auto keyHold = 200ms;

Reading reading(std::string text)
{
    return Reading{.value = Decimal::parsePlain(text).value_or(Decimal()), .text = text, .stable = true};
}

DeviceProfile profile(TypingOutput typing)
{
    DeviceProfile result{.name = "Scale", .source = SourceKind::Serial{}};
    result.output.typing = std::move(typing);
    return result;
}

std::size_t freeKeycodes(Display* display)
{
    return X11Keymap(display, {}).freeKeycodes().size();
}

// The CLIPBOARD selection converted to UTF-8 text by whoever owns it, asked over X from a
// client of its own; the Qt loop runs meanwhile so that this process can answer.
std::optional<std::string> clipboardOverX(Display* display)
{
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    const Atom property = XInternAtom(display, "TAVRO_PROBE", False);
    XConvertSelection(display, XInternAtom(display, "CLIPBOARD", False), XInternAtom(display, "UTF8_STRING", False),
                      property, window, CurrentTime);
    XFlush(display);
    std::optional<std::string> text;
    bool answered = false;
    runEventsUntil(
        [&] {
            XEvent event;
            while (!answered && XCheckTypedWindowEvent(display, window, SelectionNotify, &event)) {
                answered = true;
                if (event.xselection.property == None) {
                    break;
                }
                Atom type;
                int format;
                unsigned long count, remaining;
                unsigned char* data = nullptr;
                if (XGetWindowProperty(display, window, property, 0, 1 << 20, True, AnyPropertyType, &type, &format,
                                       &count, &remaining, &data)
                        == Success
                    && data) {
                    text = std::string(reinterpret_cast<char*>(data), count);
                    XFree(data);
                }
            }
            return answered;
        },
        5000);
    XDestroyWindow(display, window);
    return text;
}

// A clipboard manager as desktops run one: from a connection and a thread of its own, it
// fetches every new clipboard text at once, until it is destroyed.
class ClipboardManager {
public:
    explicit ClipboardManager(const std::string& displayName) : thread_([this, displayName] { run(displayName); })
    {
        runEventsUntil([this] { return watching_.load(); }, 5000);
    }
    ~ClipboardManager()
    {
        stop_ = true;
        thread_.join();
    }
    ClipboardManager(const ClipboardManager&) = delete;
    ClipboardManager& operator=(const ClipboardManager&) = delete;

    int fetches() const { return fetches_; }

private:
    void run(const std::string& displayName)
    {
        Display* display = XOpenDisplay(displayName.c_str());
        int eventBase = 0, errorBase = 0;
        if (!display || !XFixesQueryExtension(display, &eventBase, &errorBase)) {
            return;
        }
        const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
        const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
        const Atom property = XInternAtom(display, "TAVRO_MANAGER", False);
        const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
        XFixesSelectSelectionInput(display, window, clipboard, XFixesSetSelectionOwnerNotifyMask);
        XSync(display, False);
        watching_ = true;
        while (!stop_) {
            while (XPending(display) > 0) {
                XEvent event;
                XNextEvent(display, &event);
                if (event.type == eventBase + XFixesSelectionNotify
                    && reinterpret_cast<XFixesSelectionNotifyEvent&>(event).owner != None) {
                    XConvertSelection(display, clipboard, utf8, property, window, CurrentTime);
                } else if (event.type == SelectionNotify && event.xselection.property != None) {
                    XDeleteProperty(display, window, property);
                    ++fetches_;
                }
            }
            pollfd readable{ConnectionNumber(display), POLLIN, 0};
            ::poll(&readable, 1, 20);
        }
        XDestroyWindow(display, window);
        XCloseDisplay(display);
    }

    std::atomic<bool> stop_{false};
    std::atomic<bool> watching_{false};
    std::atomic<int> fetches_{0};
    std::thread thread_;
};

// The user's own keys and clicks, sent through XTest from a connection and a thread of their
// own while the test types; done() once all of them have gone out.
class User {
public:
    User(const std::string& displayName, std::function<void(Display*)> act)
        : thread_([this, displayName, act = std::move(act)] {
              if (Display* display = XOpenDisplay(displayName.c_str())) {
                  act(display);
                  XCloseDisplay(display);
              }
              done_ = true;
          })
    {
    }
    ~User() { thread_.join(); }
    User(const User&) = delete;
    User& operator=(const User&) = delete;

    bool done() const { return done_; }

private:
    std::atomic<bool> done_{false};
    std::thread thread_;
};

// What a window received, as the typer's reasons name it.
std::string asPreview(std::string received)
{
    for (std::size_t tab; (tab = received.find('\t')) != std::string::npos;) {
        received.replace(tab, 1, "\u21E5");
    }
    return received;
}

class XTyping : public ::testing::Test {
protected:
    static void SetUpTestSuite() { desktop = new XvfbApplication; }

    static void TearDownTestSuite()
    {
        delete desktop;
        desktop = nullptr;
    }

    void SetUp() override
    {
        // Typing must be tested: a missing Xvfb is a failure, never a skip.
        ASSERT_TRUE(desktop->server().running()) << desktop->server().error();
        probe = XOpenDisplay(desktop->server().display().c_str());
        ASSERT_NE(probe, nullptr);
        keyboard = std::make_unique<X11Keyboard>(loop, desktop->server().display(), keyHold);
        typer = std::make_unique<KeystrokeTyper>(loop, *keyboard, pasteboard);
        window = std::make_unique<TextFieldWindow>();
        ASSERT_TRUE(window->showFocused());
        // It stands for another program's window: none of this program's is typed into.
        window->nameMaker(::getppid());
    }

    void TearDown() override
    {
        window.reset();
        typer.reset();
        keyboard.reset();
        if (probe) {
            XCloseDisplay(probe);
        }
    }

    std::optional<std::string> emitAndWait(const Reading& value, const DeviceProfile& device)
    {
        std::optional<std::string> result = "not finished";
        bool finished = false;
        typer->emit(value, device, 1, [&](std::optional<std::string> reason) {
            result = std::move(reason);
            finished = true;
        });
        EXPECT_TRUE(runEventsUntil([&] { return finished; }, 5000));
        return result;
    }

    // Types the text and Enter, and waits until Enter has arrived.
    void typeLine(const std::string& text, std::int64_t delayMs)
    {
        bool finished = false;
        typer->type({OutputToken::Text{text}, OutputToken::Key{SpecialKey::enter}}, delayMs,
                    [&](std::optional<std::string>) { finished = true; });
        EXPECT_TRUE(runEventsUntil([&] { return finished; }, 5000));
        EXPECT_TRUE(window->waitForKey(Qt::Key_Enter)) << text;
    }

    // Readings typed while another client moves the focus between two windows of another
    // program as fast as it can. Each reading's keys reach one of them, whole, or stop and
    // name what the window got, never reaching the other window.
    struct Arrivals {
        int whole = 0;
        int cutShort = 0;
        int notTyped = 0;
    };
    // wholeArrival gives what a window receives of a whole reading of the value.
    Arrivals typeWhileTheFocusMoves(const TypingOutput& typing, int readings,
                                    const std::function<std::string(const std::string&)>& wholeArrival)
    {
        OtherClientWindow left(desktop->server().display(), ::getppid(), 200);
        OtherClientWindow right(desktop->server().display(), ::getppid(), 400);
        EXPECT_TRUE(left.connected() && right.connected());
        left.focus();
        right.focus();
        Arrivals arrivals;
        FocusMover mover(desktop->server().display(), left.window(), right.window());
        for (int index = 0; index < readings; ++index) {
            const std::string value = std::to_string(1000 + index);
            SCOPED_TRACE(value);
            const std::size_t leftBefore = left.typed().size();
            const std::size_t rightBefore = right.typed().size();
            const auto result = emitAndWait(reading(value), profile(typing));
            const std::string intoLeft = left.typed().substr(leftBefore);
            const std::string intoRight = right.typed().substr(rightBefore);
            EXPECT_TRUE(intoLeft.empty() || intoRight.empty()) << intoLeft << " | " << intoRight;
            const std::string arrived = intoLeft + intoRight;
            if (result == std::nullopt) {
                ++arrivals.whole;
                EXPECT_EQ(arrived, wholeArrival(value));
            } else if (arrived.empty()) {
                ++arrivals.notTyped;
                EXPECT_EQ(result, Loc::loc("Another window active, not typed"));
            } else {
                ++arrivals.cutShort;
                EXPECT_EQ(result, Loc::loc("Stopped after \u201C{typed}\u201D: another window active",
                                           {{"typed", asPreview(arrived)}}));
            }
        }
        EXPECT_GT(mover.moves(), readings);
        return arrivals;
    }

    static inline XvfbApplication* desktop = nullptr;

    QtMainLoop loop;
    QtPasteboard pasteboard;
    std::unique_ptr<X11Keyboard> keyboard;
    std::unique_ptr<KeystrokeTyper> typer;
    std::unique_ptr<TextFieldWindow> window;
    Display* probe = nullptr;
};

TEST_F(XTyping, ReadingArrivesFollowedByKeypadEnter)
{
    ASSERT_EQ(emitAndWait(reading("12.34"), profile({.perChunkDelayMs = 2})), std::nullopt);
    ASSERT_TRUE(window->waitForKey(Qt::Key_Enter));
    EXPECT_EQ(window->text().toStdString(), "12.34");
    QString typed;
    for (const auto& press : window->presses()) {
        if (press.key != Qt::Key_Enter) {
            typed += press.text;
        } else {
            typed += press.modifiers == Qt::KeypadModifier ? "<keypad enter>" : "<enter>";
        }
    }
    EXPECT_EQ(typed.toStdString(), "12.34<keypad enter>");
}

TEST_F(XTyping, CharactersWithAndWithoutAKeyArriveExactly)
{
    const char* const texts[] = {
        "AbC xyz:%&~|_+\"'",                       // shifted and unshifted levels
        "\u00B5\u00B0\u00B1\u00B2",                // Latin-1, on no key of the layout
        "\u03A9\u20AC\u0416\u0434",                // beyond Latin-1
        "\U0001D11Ex\U0001F600",                   // beyond the Basic Multilingual Plane
        // Several chunks that use the same lent keys.
        "1\u00B52\u00B03\u00B54\u00B05\u00B56\u00B07\u00B58\u00B09\u00B5012345678\u00B0\u00B5\u03A9\u20AC",
    };
    for (const char* text : texts) {
        for (const std::int64_t delay : {0, 2}) {
            window->clear();
            typeLine(text, delay);
            EXPECT_EQ(window->text().toStdString(), text) << "delay " << delay;
        }
    }
}

TEST_F(XTyping, MoreKeylessCharactersThanSpareKeycodes)
{
    // Typing waits until a lent keycode may be reused instead of remapping it under a key
    // event that the field has not read yet.
    const std::size_t spares = freeKeycodes(probe);
    ASSERT_GT(spares, 0u);
    QString text;
    for (std::size_t i = 0; i < spares + 5; ++i) {
        text += QChar(char16_t(0x0400 + i));
    }
    typeLine(text.toStdString(), 0);
    EXPECT_EQ(window->text(), text);
}

// Lent for the hold after their last use, which came after the start, and then given back;
// measured from the start, so that a slow machine cannot make it look too early.
TEST_F(XTyping, RemappedKeycodesAreGivenBack)
{
    const std::size_t before = freeKeycodes(probe);
    const auto start = std::chrono::steady_clock::now();
    typeLine("\u00B5\u03A9", 0);
    EXPECT_EQ(window->text().toStdString(), "\u00B5\u03A9") << "neither has a key of its own";
    ASSERT_TRUE(runEventsUntil([&] { return freeKeycodes(probe) == before; }, int(keyHold.count()) + 5000));
    EXPECT_GE(std::chrono::steady_clock::now() - start, keyHold);
    EXPECT_FALSE(X11Keymap(probe, {}).find(XK_mu).has_value());
}

// The text goes through the clipboard into another program's window, which fetches it at
// once; afterwards the clipboard holds what it held before, for every program.
TEST_F(XTyping, PasteDeliversTheTextAndRestoresTheClipboard)
{
    auto* previous = new QMimeData;
    previous->setText("previous");
    previous->setData("application/x-tavro-test", QByteArray("\x01\x02", 2));
    QGuiApplication::clipboard()->setMimeData(previous);
    PasteTarget target(desktop->server().display(), 0ms);
    ASSERT_TRUE(target.ready());

    ASSERT_EQ(emitAndWait(reading("12.34"), profile({.method = TypingMethod::paste})), std::nullopt);
    EXPECT_TRUE(runEventsUntil([&] { return target.lines().size() >= 2; }, 5000));
    EXPECT_EQ(target.lines(), (std::vector<std::string>{"pasted 12.34", "key KP_Enter"}));

    const QMimeData* restored = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->text().toStdString(), "previous");
    EXPECT_EQ(restored->data("application/x-tavro-test"), QByteArray("\x01\x02", 2));
    EXPECT_EQ(clipboardOverX(probe), "previous") << "served to other programs";
}

TEST_F(XTyping, EmptyClipboardStaysEmptyAfterPaste)
{
    QGuiApplication::clipboard()->clear();
    PasteTarget target(desktop->server().display(), 0ms);
    ASSERT_TRUE(target.ready());
    ASSERT_EQ(emitAndWait(reading("7.5"), profile({.method = TypingMethod::paste})), std::nullopt);
    EXPECT_TRUE(runEventsUntil([&] { return target.lines().size() >= 2; }, 5000));
    EXPECT_EQ(target.lines(), (std::vector<std::string>{"pasted 7.5", "key KP_Enter"}));
    EXPECT_TRUE(pasteboard.contents().empty());
    EXPECT_EQ(clipboardOverX(probe), std::nullopt);
}

// A busy window asks for each pasted text 300 ms late, while a clipboard manager fetches
// every new text at once: each reading is pasted as itself, in order, and the clipboard
// ends holding what it held before.
TEST_F(XTyping, APastedTextWaitsForTheWindowThatAsksLate)
{
    QGuiApplication::clipboard()->setText("previous");
    ClipboardManager manager(desktop->server().display());
    PasteTarget target(desktop->server().display(), 300ms);
    ASSERT_TRUE(target.ready());
    std::vector<std::string> expected;
    for (const std::string value : {"1.01", "2.02", "3.03", "4.04"}) {
        EXPECT_EQ(emitAndWait(reading(value), profile({.method = TypingMethod::paste})), std::nullopt);
        expected.push_back("pasted " + value);
        expected.push_back("key KP_Enter");
    }
    EXPECT_TRUE(runEventsUntil([&] { return target.lines().size() >= expected.size(); }, 5000));
    EXPECT_EQ(target.lines(), expected);
    EXPECT_EQ(clipboardOverX(probe), "previous");
    EXPECT_GE(manager.fetches(), int(expected.size() / 2)) << "the manager fetched each text";
}

// A program may fetch the clipboard through a connection of its own: windows of two
// connections of one process are one program's, another process's window is not.
TEST_F(XTyping, WindowsOfOneProcessAreOneProgramsWhateverTheirConnection)
{
    OtherClientWindow secondConnection(desktop->server().display(), ::getppid());
    ASSERT_TRUE(secondConnection.connected());
    PasteTarget another(desktop->server().display(), std::nullopt);
    ASSERT_TRUE(another.ready());
    const Window anotherProcesssWindow = X11Focus(probe).keyboardTarget().focus;
    ASSERT_NE(anotherProcesssWindow, Window(None));

    EXPECT_TRUE(keyboard->sameProgram(secondConnection.window(), secondConnection.window()));
    EXPECT_TRUE(keyboard->sameProgram(secondConnection.window(), window->windowId())) << "Qt's connection and another";
    EXPECT_FALSE(keyboard->sameProgram(secondConnection.window(), anotherProcesssWindow));
}

TEST_F(XTyping, APasteThatTheWindowNeverAsksForStopsTheReading)
{
    QGuiApplication::clipboard()->setText("previous");
    PasteTarget target(desktop->server().display(), std::nullopt);
    ASSERT_TRUE(target.ready());
    EXPECT_EQ(emitAndWait(reading("12.34"), profile({.method = TypingMethod::paste})),
              Loc::loc("The window did not take the pasted text, not typed"));
    runEventsFor(300);
    EXPECT_EQ(target.lines(), std::vector<std::string>{}) << "nothing after the text";
    EXPECT_EQ(clipboardOverX(probe), "previous");
}

// The user presses Alt+Tab again and again while readings come in as fast as they can: no
// reading goes out while Alt is held, so every Tab arrives with Alt, and the readings arrive
// whole without it.
TEST_F(XTyping, AltHeldAroundATabKeepsItsMeaningWhileReadingsComeIn)
{
    OtherClientWindow target(desktop->server().display(), ::getppid());
    ASSERT_TRUE(target.connected());
    target.focus();
    const KeyCode alt = XKeysymToKeycode(probe, XK_Alt_L);
    const KeyCode tab = XKeysymToKeycode(probe, XK_Tab);
    constexpr int presses = 30;
    std::string expected;
    {
        User user(desktop->server().display(), [&](Display* display) {
            for (int press = 0; press < presses; ++press) {
                XTestFakeKeyEvent(display, alt, True, CurrentTime);
                XSync(display, False);
                std::this_thread::sleep_for(50ms);
                XTestFakeKeyEvent(display, tab, True, CurrentTime);
                XTestFakeKeyEvent(display, tab, False, CurrentTime);
                XSync(display, False);
                std::this_thread::sleep_for(100ms);
                XTestFakeKeyEvent(display, alt, False, CurrentTime);
                XSync(display, False);
                std::this_thread::sleep_for(std::chrono::milliseconds(20 + 13 * (press % 4)));
            }
        });
        for (int index = 0; !user.done(); ++index) {
            const std::string value = std::to_string(1000 + index);
            EXPECT_EQ(emitAndWait(reading(value), profile({.perChunkDelayMs = 2})), std::nullopt);
            expected += value + "<keypad enter>";
        }
    }

    int tabs = 0;
    for (const XKeyEvent& event : target.keyEvents()) {
        if (event.type != KeyPress || event.keycode == alt) {
            continue;
        }
        if (event.keycode == tab) {
            ++tabs;
            EXPECT_NE(event.state & Mod1Mask, 0u) << "a Tab without Alt at " << event.time;
        } else {
            EXPECT_EQ(event.state & Mod1Mask, 0u) << "keycode " << event.keycode << " with Alt at " << event.time;
        }
    }
    EXPECT_EQ(tabs, presses);
    std::string typed = target.typed();
    std::erase(typed, '\t');
    EXPECT_EQ(typed, expected);
}

// Alt held past the wait: the reading goes out after the wait without Alt, with Caps Lock
// off for the moment, and the user's next key still arrives with Alt held.
TEST_F(XTyping, AModifierHeldPastTheWaitIsLiftedForTheReadingAlone)
{
    OtherClientWindow target(desktop->server().display(), ::getppid());
    ASSERT_TRUE(target.connected());
    target.focus();
    const KeyCode alt = XKeysymToKeycode(probe, XK_Alt_L);
    const KeyCode tab = XKeysymToKeycode(probe, XK_Tab);
    XkbLockModifiers(probe, XkbUseCoreKbd, LockMask, LockMask);
    XTestFakeKeyEvent(probe, alt, True, CurrentTime);
    XSync(probe, False);

    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(emitAndWait(reading("12.34"), profile({.template_ = "aB{value}{enter}", .perChunkDelayMs = 2})),
              std::nullopt);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 1s) << "after the whole wait";
    XTestFakeKeyEvent(probe, tab, True, CurrentTime);
    XTestFakeKeyEvent(probe, tab, False, CurrentTime);
    XSync(probe, False);
    XkbStateRec state{};
    XkbGetState(probe, XkbUseCoreKbd, &state);
    EXPECT_EQ(state.locked_mods & LockMask, unsigned(LockMask)) << "Caps Lock is on again";
    XTestFakeKeyEvent(probe, alt, False, CurrentTime);
    XkbLockModifiers(probe, XkbUseCoreKbd, LockMask, 0);
    XSync(probe, False);

    EXPECT_EQ(target.typed(), "aB12.34<keypad enter>\t");
    for (const XKeyEvent& event : target.keyEvents()) {
        if (event.type == KeyPress && event.keycode != alt) {
            EXPECT_EQ((event.state & Mod1Mask) != 0, event.keycode == tab) << "keycode " << event.keycode;
        }
    }
    char keys[32] = {};
    XQueryKeymap(probe, keys);
    EXPECT_EQ(keys[alt / 8] & (1 << (alt % 8)), 0) << "Alt is not left pressed";
}

// The user clicks another window again and again while readings come in: no key of a
// reading arrives while the button is down, since a menu may take the keyboard then.
TEST_F(XTyping, NoKeyOfAReadingArrivesWhileAPointerButtonIsDown)
{
    OtherClientWindow target(desktop->server().display(), ::getppid(), 200);
    OtherClientWindow clicked(desktop->server().display(), ::getppid(), 400);
    ASSERT_TRUE(target.connected() && clicked.connected());
    clicked.focus();
    target.focus();
    constexpr int clicks = 12;
    {
        User user(desktop->server().display(), [&](Display* display) {
            XWarpPointer(display, None, DefaultRootWindow(display), 0, 0, 0, 0, 700, 450);
            for (int click = 0; click < clicks; ++click) {
                XTestFakeButtonEvent(display, 1, True, CurrentTime);
                XSync(display, False);
                std::this_thread::sleep_for(80ms);
                XTestFakeButtonEvent(display, 1, False, CurrentTime);
                XSync(display, False);
                std::this_thread::sleep_for(std::chrono::milliseconds(30 + 11 * (click % 3)));
            }
        });
        while (!user.done()) {
            EXPECT_EQ(emitAndWait(reading("12.34"), profile({.perChunkDelayMs = 2})), std::nullopt);
        }
    }

    const auto& buttons = clicked.buttonEvents();
    ASSERT_EQ(buttons.size(), std::size_t(2 * clicks));
    std::vector<Time> keysWhileDown;
    for (std::size_t index = 0; index + 1 < buttons.size(); index += 2) {
        for (const XKeyEvent& event : target.keyEvents()) {
            if (event.time > buttons[index].time && event.time < buttons[index + 1].time) {
                keysWhileDown.push_back(event.time);
            }
        }
    }
    EXPECT_EQ(keysWhileDown, std::vector<Time>{}) << "the times of keys that came while a button was down";
    EXPECT_FALSE(target.keyEvents().empty());
}

// Keys that would reach no window are not typed: with no focus, or with keys going to what
// lies under the pointer and the pointer over the bare root.
TEST_F(XTyping, AReadingThatWouldReachNoWindowIsRefused)
{
    const Window root = DefaultRootWindow(probe);
    XSelectInput(probe, root, KeyPressMask);
    XWarpPointer(probe, None, root, 0, 0, 0, 0, 1000, 740);
    for (const Window focus : {Window(None), Window(PointerRoot)}) {
        SCOPED_TRACE(focus == None ? "no focus" : "the pointer over the bare root");
        XSetInputFocus(probe, focus, RevertToNone, CurrentTime);
        XSync(probe, False);
        EXPECT_EQ(emitAndWait(reading("12.34"), profile({.perChunkDelayMs = 2})),
                  Loc::loc("No window has the keyboard, not typed"));
    }
    XSync(probe, False);
    XEvent event;
    EXPECT_FALSE(XCheckWindowEvent(probe, root, KeyPressMask, &event)) << "a key reached the root";
    XSelectInput(probe, root, NoEventMask);
    XSetInputFocus(probe, PointerRoot, RevertToNone, CurrentTime);
    XSync(probe, False);
}

TEST_F(XTyping, DesktopState)
{
    EXPECT_TRUE(keyboard->mayPostEvents());
    EXPECT_FALSE(keyboard->secureInputEnabled());
    X11Keyboard nowhere(loop, ":65000");
    EXPECT_FALSE(nowhere.mayPostEvents());
    EXPECT_EQ(nowhere.frontmostApplication(), std::nullopt);

    // No window manager runs here, so the test names the active window itself.
    EXPECT_EQ(keyboard->frontmostApplication(), std::nullopt);
    const Window root = DefaultRootWindow(probe);
    const Atom active = XInternAtom(probe, "_NET_ACTIVE_WINDOW", False);
    auto setActive = [&](Window window) {
        XChangeProperty(probe, root, active, XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&window), 1);
        XSync(probe, False);
    };
    const Window calc = XCreateSimpleWindow(probe, root, 0, 0, 1, 1, 0, 0, 0);
    char resName[] = "calc", resClass[] = "Tavro-Calc\xE9"; // ICCCM strings are Latin-1
    XClassHint hint{resName, resClass};
    XSetClassHint(probe, calc, &hint);
    setActive(calc);
    EXPECT_EQ(keyboard->frontmostApplication(), "Tavro-Calc\u00E9");

    const Window bare = XCreateSimpleWindow(probe, root, 0, 0, 1, 1, 0, 0, 0);
    setActive(bare);
    EXPECT_EQ(keyboard->frontmostApplication(), std::nullopt);
    XDestroyWindow(probe, bare);
    XSync(probe, False);
    EXPECT_EQ(keyboard->frontmostApplication(), std::nullopt) << "a window that is gone";
    XDestroyWindow(probe, calc);
    XDeleteProperty(probe, root, active);
    XSync(probe, False);
}

// Focus that moves between the fields of one window stays with that window; another
// top-level window, or a window manager's frame around one, is another window.
TEST_F(XTyping, KeyboardWindowIsTheWindowBelowTheRootThatHoldsTheFocus)
{
    const Window root = DefaultRootWindow(probe);
    // Right of the text field, one beside the other.
    const auto shown = [&](Window parent, int x) {
        const Window made = XCreateSimpleWindow(probe, parent, x, 0, 50, 50, 0, 0, 0);
        XMapWindow(probe, made);
        return made;
    };
    const Window form = shown(root, 700);
    const Window firstField = shown(form, 0);
    const Window secondField = shown(form, 0);
    const Window other = shown(root, 800);
    const Window frame = shown(root, 900);
    const Window framedField = shown(shown(frame, 0), 0);
    const struct {
        const char* title;
        Window focus;
        int pointerX; // over the frame's field, or over none of them
        Window expected;
    } cases[] = {
        {"a field of a form", firstField, 910, form},
        {"another field of the same form", secondField, 910, form},
        {"the form itself", form, 910, form},
        {"another top-level window", other, 910, other},
        {"a field of a window in a frame", framedField, 710, frame},
        {"no focus", None, 910, None},
        {"keys to whatever is under the pointer", PointerRoot, 910, frame},
        {"keys to the bare root under the pointer", PointerRoot, 980, None},
        {"focus on the root: keys to whatever is under the pointer", root, 910, frame},
    };
    X11Focus focus(probe);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        XWarpPointer(probe, None, root, 0, 0, 0, 0, c.pointerX, 10);
        XSetInputFocus(probe, c.focus, RevertToNone, CurrentTime);
        XSync(probe, False);
        EXPECT_EQ(focus.keyboardTarget().topLevel, c.expected);
    }
    for (const Window window : {form, other, frame}) {
        XDestroyWindow(probe, window);
    }
    XSetInputFocus(probe, PointerRoot, RevertToNone, CurrentTime);
    XSync(probe, False);
}

// The focus moves to another program's window after the first part of a reading: the rest
// stays back, and the reason says what the field holds.
TEST_F(XTyping, AReadingIsNeverSplitOverTwoWindows)
{
    OtherClientWindow other(desktop->server().display(), ::getppid());
    ASSERT_TRUE(other.connected());
    window->onPress([&](const TextFieldWindow::Press&) {
        if (window->presses().size() == 5) { // "12.34" has arrived
            other.focus();
        }
    });
    // Time enough for the first part to arrive before the next keys would go out.
    EXPECT_EQ(emitAndWait(reading("12.34"), profile({.template_ = "{value}{tab}{value}", .perChunkDelayMs = 500})),
              Loc::loc("Stopped after \u201C{typed}\u201D: another window active", {{"typed", "12.34"}}));
    runEventsFor(300);
    EXPECT_EQ(window->text().toStdString(), "12.34");
    EXPECT_EQ(other.typed(), "");
    window->onPress({});
}

// Programs that tell auto-repeat the classic way take a press with the very time of the
// same key's release just before it for a repeat and drop it: "11.22" would reach them as
// "1.2", and of two Tabs one would be lost.
TEST_F(XTyping, AKeyPressedAgainCarriesALaterTimeThanItsRelease)
{
    OtherClientWindow target(desktop->server().display(), ::getppid());
    ASSERT_TRUE(target.connected());
    target.focus();
    std::string expected;
    for (const std::int64_t delay : {0, 2}) {
        for (const std::string value : {"11.22", "100.00", "99.99", "1111.11"}) {
            ASSERT_EQ(emitAndWait(reading(value),
                                  profile({.template_ = "{value}{tab}{tab}{value}{enter}", .perChunkDelayMs = delay})),
                      std::nullopt);
            expected += value + "\t\t" + value + "<keypad enter>";
        }
    }
    EXPECT_EQ(target.typed(), expected);
    std::map<unsigned, Time> released;
    int pressedAgain = 0;
    for (const XKeyEvent& event : target.keyEvents()) {
        if (event.type == KeyRelease) {
            released[event.keycode] = event.time;
        } else if (const auto found = released.find(event.keycode); found != released.end()) {
            ++pressedAgain;
            EXPECT_LT(found->second, event.time) << "keycode " << event.keycode;
        }
    }
    EXPECT_GT(pressedAgain, 0);
    EXPECT_EQ(target.typedForARepeatDroppingReader(), expected);
}

// A reading with the default pauses goes out as one step that no other client comes
// between: whole into the window that had the keyboard, or nowhere when the keyboard
// left that window before its first key.
TEST_F(XTyping, ReadingsGoWholeIntoOneWindowWhileAnotherClientMovesTheFocus)
{
    const auto arrivals = typeWhileTheFocusMoves({.perChunkDelayMs = 2}, 100, [](const std::string& value) {
        return value + "<keypad enter>";
    });
    EXPECT_EQ(arrivals.cutShort, 0);
    EXPECT_GT(arrivals.whole, 0);
}

// Pauses too long for one step: the reading goes step by step, each step only into the
// window it began in, and one cut short names what that window got.
TEST_F(XTyping, AReadingCutShortWhileTheFocusMovesNamesWhatItTyped)
{
    const auto arrivals =
        typeWhileTheFocusMoves({.template_ = "{value}{tab}{value}{enter}", .perChunkDelayMs = 20}, 20,
                               [](const std::string& value) { return value + "\t" + value + "<keypad enter>"; });
    EXPECT_GT(arrivals.cutShort, 0);
}

// Without a window manager, keys go to the window under the pointer: moved to another
// window in the middle of a reading, the pointer takes the rest of it nowhere.
TEST_F(XTyping, UnderPointerRootAReadingStopsWhereThePointerLeavesItsWindow)
{
    OtherClientWindow first(desktop->server().display(), ::getppid(), 200);
    OtherClientWindow second(desktop->server().display(), ::getppid(), 400);
    ASSERT_TRUE(first.connected() && second.connected());
    first.focus();
    second.focus();
    const Window root = DefaultRootWindow(probe);
    XSetInputFocus(probe, PointerRoot, RevertToNone, CurrentTime);
    XWarpPointer(probe, None, root, 0, 0, 0, 0, 700, 250);
    XSync(probe, False);

    std::optional<std::string> result = "not finished";
    bool finished = false;
    typer->emit(reading("12.34"), profile({.template_ = "{value}{tab}{value}", .perChunkDelayMs = 500}), 1,
                [&](std::optional<std::string> reason) {
                    result = std::move(reason);
                    finished = true;
                });
    ASSERT_TRUE(runEventsUntil([&] { return first.typed() == "12.34"; }, 5000)) << first.typed();
    XWarpPointer(probe, None, root, 0, 0, 0, 0, 700, 450);
    XSync(probe, False);
    ASSERT_TRUE(runEventsUntil([&] { return finished; }, 5000));
    EXPECT_EQ(result, Loc::loc("Stopped after \u201C{typed}\u201D: another window active", {{"typed", "12.34"}}));
    runEventsFor(300);
    EXPECT_EQ(first.typed(), "12.34");
    EXPECT_EQ(second.typed(), "");
}

} // namespace
} // namespace tavro
