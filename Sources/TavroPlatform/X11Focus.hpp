#pragma once

#include "TavroPlatform/X11Atoms.hpp"

#include <optional>
#include <string>

namespace tavro {

// Where keys typed now go, asked of the X server at that moment: the window the window
// manager made active, the window with the keyboard focus, and clients holding the
// keyboard and the pointer. A window that vanishes while it is looked at counts as none.
// Uses a connection that it is given and does not own; main thread only.
class X11Focus {
public:
    explicit X11Focus(Display* display);
    // Destroys the window that asks about grabs; the connection must still be open.
    ~X11Focus();

    X11Focus(const X11Focus&) = delete;
    X11Focus& operator=(const X11Focus&) = delete;

    // The WM_CLASS class of the window that _NET_ACTIVE_WINDOW names, in UTF-8; none when
    // no window is named or it has no class.
    std::optional<std::string> activeWindowClass();

    // The window just below the root that holds the window with the keyboard focus: the
    // top-level window, or the frame a window manager put around it. Keys that move between
    // the fields of one window keep it. Where keys go to whatever lies under the pointer
    // (PointerRoot focus: no window manager, or one whose focus follows the mouse), the one
    // under the pointer. None when keys go nowhere.
    Window keyboardTopLevel();

    // Whether the window with the keyboard focus, or the top-level window it lies in, was
    // made by this process: it names this process and this host (_NET_WM_PID with
    // WM_CLIENT_MACHINE). Qt's windows carry both, and so do those that a desktop theme's
    // own dialogs (a file chooser) open in this process beside them.
    bool focusMadeByThisProcess();

    // Whether other X clients hold the keyboard, so that keys go to them wherever the focus
    // is: an open menu, a window manager's window switcher, a hot key held down. Asked with
    // a window that is never shown: the server says "already grabbed" before it looks
    // whether a window can be grabbed at all, and otherwise grants nothing, so that asking
    // moves no focus anywhere.
    bool othersHoldKeyboard();

    // Whether they hold both the keyboard and the pointer, as an open menu does (a hot key
    // held down holds the keyboard alone). Asked in the same way.
    bool othersHoldKeyboardAndPointer();

private:
    Window askingWindow();

    Display* display_;
    X11Atoms atoms_;
    // Made on first use, never shown.
    Window askingWindow_ = None;
};

} // namespace tavro
