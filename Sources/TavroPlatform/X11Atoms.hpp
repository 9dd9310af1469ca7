#pragma once

#include <X11/Xlib.h>

namespace tavro {

// The atoms that this program's questions to an X server name, interned together in one
// round trip per connection.
struct X11Atoms {
    Atom netActiveWindow; // _NET_ACTIVE_WINDOW: the window the window manager made active
    Atom netWmPid;        // _NET_WM_PID: the process that made a window
    Atom systemTray;      // _NET_SYSTEM_TRAY_S<n>: owned by the tray of the default screen

    static X11Atoms intern(Display* display);
};

} // namespace tavro
