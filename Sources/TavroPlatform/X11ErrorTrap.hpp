#pragma once

#include <X11/Xlib.h>

namespace tavro {

// Catches the X protocol errors of the requests made while it lives, instead of Xlib's
// default handler, which ends the process: a window that vanished or a refused keyboard
// mapping must not take the application down. Main thread only; traps nest.
class X11ErrorTrap {
public:
    explicit X11ErrorTrap(Display* display);
    // Waits for the server to answer every request made meanwhile, then lets go.
    ~X11ErrorTrap();

    X11ErrorTrap(const X11ErrorTrap&) = delete;
    X11ErrorTrap& operator=(const X11ErrorTrap&) = delete;

    // Whether an error has arrived so far (call sync() first to wait for the server).
    bool failed() const;
    void sync();

private:
    Display* display_;
    XErrorHandler previous_;
    int errorsBefore_;
};

} // namespace tavro
