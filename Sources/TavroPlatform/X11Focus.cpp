#include "TavroPlatform/X11Focus.hpp"

#include "TavroPlatform/X11ErrorTrap.hpp"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XRes.h>

#include <unicode/unistr.h>

#include <unistd.h>

#include <climits>
#include <memory>

namespace tavro {

namespace {

// A property's value as Xlib hands it out, freed with XFree.
struct Property {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    std::unique_ptr<unsigned char, decltype(&XFree)> data{nullptr, &XFree};
};

Property property(Display* display, Window window, Atom name, Atom type, long longs)
{
    Property result;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, name, 0, longs, False, type, &result.type, &result.format, &result.count,
                           &remaining, &data)
        == Success) {
        result.data.reset(data);
    }
    return result;
}

// A single 32-bit value of the type, as a window or a number.
std::optional<unsigned long> singleValue(Display* display, Window window, Atom name, Atom type)
{
    const Property value = property(display, window, name, type, 1);
    if (!value.data || value.type != type || value.format != 32 || value.count != 1) {
        return std::nullopt;
    }
    // Xlib hands out 32-bit items as longs.
    return static_cast<unsigned long>(*reinterpret_cast<const long*>(value.data.get()));
}

std::optional<std::string> stringValue(Display* display, Window window, Atom name)
{
    const Property value = property(display, window, name, XA_STRING, 64);
    if (!value.data || value.type != XA_STRING || value.format != 8) {
        return std::nullopt;
    }
    return std::string(reinterpret_cast<const char*>(value.data.get()), value.count);
}

struct TreeLinks {
    Window root = None;
    Window parent = None;

    bool topLevel() const { return parent == None || parent == root; }
};

// Nothing when the window is gone.
std::optional<TreeLinks> treeLinks(Display* display, Window window)
{
    TreeLinks links;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, window, &links.root, &links.parent, &children, &count)) {
        return std::nullopt;
    }
    if (children) {
        XFree(children);
    }
    return links;
}

// The window that typed keys go to, but for grabs; None when they go nowhere, PointerRoot
// when they go to whatever window is under the pointer.
Window inputFocus(Display* display)
{
    Window focus = None;
    int revertTo = 0;
    XGetInputFocus(display, &focus, &revertTo);
    return focus;
}

struct PointerState {
    Window child = None; // the child of the window asked about that holds the pointer
    unsigned mask = 0;   // the buttons and modifiers down
};

PointerState pointerState(Display* display, Window window)
{
    PointerState state;
    Window root = None;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    if (!XQueryPointer(display, window, &root, &state.child, &rootX, &rootY, &x, &y, &state.mask)) {
        state.child = None; // on another screen
    }
    return state;
}

// The innermost window under the pointer, where keys go under PointerRoot focus; None over
// the bare root.
Window innermostUnderPointer(Display* display)
{
    Window innermost = None;
    for (Window child = pointerState(display, DefaultRootWindow(display)).child; child != None;
         child = pointerState(display, child).child) {
        innermost = child;
    }
    return innermost;
}

} // namespace

X11Focus::X11Focus(Display* display) : display_(display), atoms_(X11Atoms::intern(display))
{
    int event = 0, error = 0, count = 0;
    XResClient* clients = nullptr;
    if (XResQueryExtension(display_, &event, &error) && XResQueryClients(display_, &count, &clients) && clients) {
        // The same for every client of a server; this connection is one of them.
        if (count > 0) {
            resourceIdMask_ = clients[0].resource_mask;
        }
        XFree(clients);
    }
}

X11Focus::~X11Focus()
{
    if (askingWindow_ != None) {
        X11ErrorTrap trap(display_);
        XDestroyWindow(display_, askingWindow_);
    }
}

std::optional<std::string> X11Focus::activeWindowClass()
{
    X11ErrorTrap trap(display_);
    const auto window = singleValue(display_, DefaultRootWindow(display_), atoms_.netActiveWindow, XA_WINDOW);
    XClassHint hint{};
    if (!window || *window == None || !XGetClassHint(display_, *window, &hint)) {
        return std::nullopt;
    }
    // ICCCM strings are Latin-1.
    std::string identifier;
    if (hint.res_class) {
        icu::UnicodeString(hint.res_class, "ISO-8859-1").toUTF8String(identifier);
    }
    XFree(hint.res_name);
    XFree(hint.res_class);
    if (identifier.empty()) {
        return std::nullopt;
    }
    return identifier;
}

X11Focus::KeyboardTarget X11Focus::keyboardTarget()
{
    X11ErrorTrap trap(display_);
    Window focus = inputFocus(display_);
    // Focus on the root sends keys to the window under the pointer, as PointerRoot does.
    if (focus == PointerRoot || focus == DefaultRootWindow(display_)) {
        focus = innermostUnderPointer(display_);
    }
    if (focus == None) {
        return {};
    }
    KeyboardTarget target{.focus = focus};
    bool makerFound = false;
    for (Window current = focus;;) {
        if (const auto pid = makerFound ? std::nullopt : singleValue(display_, current, atoms_.netWmPid, XA_CARDINAL)) {
            makerFound = true;
            target.madeByThisProcess = madeByThisProcess(current, *pid);
        }
        const auto links = treeLinks(display_, current);
        if (!links) {
            return {};
        }
        if (links->topLevel()) {
            target.topLevel = current;
            return target;
        }
        current = links->parent;
    }
}

bool X11Focus::madeByThisProcess(Window window, unsigned long pid)
{
    char host[HOST_NAME_MAX + 1] = {};
    ::gethostname(host, sizeof host - 1);
    return pid == static_cast<unsigned long>(::getpid()) && stringValue(display_, window, XA_WM_CLIENT_MACHINE) == host;
}

bool X11Focus::pointerButtonHeld()
{
    constexpr unsigned buttons = Button1Mask | Button2Mask | Button3Mask | Button4Mask | Button5Mask;
    return (pointerState(display_, DefaultRootWindow(display_)).mask & buttons) != 0;
}

bool X11Focus::sameProgram(Window window, Window other)
{
    // Without the extension clients cannot be told apart: any two count as one program.
    if (!resourceIdMask_) {
        return true;
    }
    // The ids of one client differ only in the bits of the mask.
    if ((window & ~*resourceIdMask_) == (other & ~*resourceIdMask_)) {
        return true;
    }
    // A program may keep a connection of its own for the clipboard.
    const auto process = processOf(window);
    return process && process == processOf(other);
}

std::optional<pid_t> X11Focus::processOf(Window window)
{
    X11ErrorTrap trap(display_);
    XResClientIdSpec asked{.client = window, .mask = XRES_CLIENT_ID_PID_MASK};
    long count = 0;
    XResClientIdValue* values = nullptr;
    if (XResQueryClientIds(display_, 1, &asked, &count, &values) != Success) {
        return std::nullopt;
    }
    std::optional<pid_t> process;
    for (long index = 0; index < count; ++index) {
        if (const pid_t pid = XResGetClientPid(&values[index]); pid > 0) { // none for a remote client
            process = pid;
        }
    }
    XResClientIdsDestroy(count, values);
    return process;
}

Window X11Focus::askingWindow()
{
    if (askingWindow_ == None) {
        XSetWindowAttributes attributes{};
        askingWindow_ = XCreateWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, CopyFromParent, InputOnly,
                                      CopyFromParent, 0, &attributes);
    }
    return askingWindow_;
}

bool X11Focus::othersHoldKeyboard()
{
    X11ErrorTrap trap(display_);
    const int keyboard =
        XGrabKeyboard(display_, askingWindow(), False, GrabModeAsync, GrabModeAsync, CurrentTime);
    // Should a server grant it all the same, it is given back at once.
    if (keyboard == GrabSuccess) {
        XUngrabKeyboard(display_, CurrentTime);
    }
    return keyboard == AlreadyGrabbed || keyboard == GrabFrozen;
}

} // namespace tavro
