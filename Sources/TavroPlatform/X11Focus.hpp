#pragma once

#include "TavroPlatform/X11Atoms.hpp"

#include <optional>
#include <string>

#include <sys/types.h>

namespace tavro {

// Where keys typed now go, asked of the X server at that moment: the window the window
// manager made active, the window with the keyboard focus and who made it, the pointer's
// buttons, and clients holding the keyboard. A window that vanishes while
// it is looked at counts as none.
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

    // Where typed keys go at this moment, from one answer of the server.
    struct KeyboardTarget {
        // The window just below the root that holds the window with the keyboard focus: the
        // top-level window, or the frame a window manager put around it. Keys that move
        // between the fields of one window keep it. None when keys go nowhere.
        Window topLevel = None;
        // The focus window itself; where keys go to whatever lies under the pointer
        // (PointerRoot focus: no window manager, or one whose focus follows the mouse), the
        // innermost window under the pointer.
        Window focus = None;
        // The focus window, or a window it lies in, names this process and this host as its
        // maker (_NET_WM_PID with WM_CLIENT_MACHINE). Qt's windows carry both, and so do
        // those that a desktop theme's own dialogs (a file chooser) open in this process.
        bool madeByThisProcess = false;
    };
    KeyboardTarget keyboardTarget();

    // Whether a pointer button is down: a click or a drag in progress.
    bool pointerButtonHeld();

    // Whether the two windows are one client's, or two clients' of one process, as the
    // X-Resource extension tells; true for any two where the server does not have it.
    bool sameProgram(Window window, Window other);

    // Whether other X clients hold the keyboard, so that keys go to them wherever the focus
    // is: an open menu, a window manager's window switcher, a hot key held down. Asked with
    // a window that is never shown: the server says "already grabbed" before it looks
    // whether a window can be grabbed at all, and otherwise grants nothing, so that asking
    // moves no focus anywhere.
    bool othersHoldKeyboard();

private:
    Window askingWindow();
    // The window names this process of this host as its maker; pid is its _NET_WM_PID.
    bool madeByThisProcess(Window window, unsigned long pid);
    // None when the server does not know the client's process.
    std::optional<pid_t> processOf(Window window);

    Display* display_;
    X11Atoms atoms_;
    // The bits in which the ids of one client differ; none without the X-Resource extension.
    std::optional<XID> resourceIdMask_;
    // Made on first use, never shown.
    Window askingWindow_ = None;
};

} // namespace tavro
