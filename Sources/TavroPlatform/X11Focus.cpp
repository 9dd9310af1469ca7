#include "TavroPlatform/X11Focus.hpp"

#include "TavroPlatform/X11ErrorTrap.hpp"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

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

// The child of the root that the pointer is in; None over the bare root or on another
// screen.
Window topLevelUnderPointer(Display* display)
{
    Window root = None;
    Window child = None;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned buttons = 0;
    if (!XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &x, &y, &buttons)) {
        return None;
    }
    return child;
}

std::optional<Window> parentWindow(Display* display, Window window)
{
    const auto links = treeLinks(display, window);
    if (!links || links->topLevel()) {
        return std::nullopt;
    }
    return links->parent;
}

} // namespace

X11Focus::X11Focus(Display* display) : display_(display), atoms_(X11Atoms::intern(display)) {}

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

Window X11Focus::keyboardTopLevel()
{
    X11ErrorTrap trap(display_);
    const Window focus = inputFocus(display_);
    if (focus == PointerRoot) {
        return topLevelUnderPointer(display_);
    }
    if (focus == None) {
        return None;
    }
    for (Window current = focus;;) {
        const auto links = treeLinks(display_, current);
        if (!links) {
            return None;
        }
        if (links->topLevel()) {
            return current;
        }
        current = links->parent;
    }
}

bool X11Focus::focusMadeByThisProcess()
{
    X11ErrorTrap trap(display_);
    const Window focus = inputFocus(display_);
    if (focus == None || focus == PointerRoot) {
        return false;
    }
    for (std::optional<Window> current = focus; current; current = parentWindow(display_, *current)) {
        const auto pid = singleValue(display_, *current, atoms_.netWmPid, XA_CARDINAL);
        if (!pid) {
            continue;
        }
        char host[HOST_NAME_MAX + 1] = {};
        ::gethostname(host, sizeof host - 1);
        return *pid == static_cast<unsigned long>(::getpid())
               && stringValue(display_, *current, XA_WM_CLIENT_MACHINE) == host;
    }
    return false;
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

bool X11Focus::othersHoldKeyboardAndPointer()
{
    if (!othersHoldKeyboard()) {
        return false;
    }
    X11ErrorTrap trap(display_);
    const int pointer = XGrabPointer(display_, askingWindow(), False, 0, GrabModeAsync, GrabModeAsync, None, None,
                                     CurrentTime);
    if (pointer == GrabSuccess) {
        XUngrabPointer(display_, CurrentTime);
    }
    return pointer == AlreadyGrabbed;
}

} // namespace tavro
