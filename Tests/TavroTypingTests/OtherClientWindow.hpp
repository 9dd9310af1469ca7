#pragma once

#include <X11/Xlib.h>

#include <string>
#include <sys/types.h>

namespace tavro {

// A window made through an X connection of its own, as another program makes its windows,
// or a toolkit other than Qt in this process (a desktop theme's file chooser). It names
// the given process of this host as its maker, as toolkits do (_NET_WM_PID and
// WM_CLIENT_MACHINE). Collects the keys it receives.
class OtherClientWindow {
public:
    OtherClientWindow(const std::string& displayName, pid_t maker);
    ~OtherClientWindow();

    OtherClientWindow(const OtherClientWindow&) = delete;
    OtherClientWindow& operator=(const OtherClientWindow&) = delete;

    bool connected() const { return display_ != nullptr; }
    // Shows the window and gives it the keyboard focus.
    void focus();
    // Takes the keyboard, and the pointer as well when asked, wherever the focus is: an
    // open menu takes both, a hot key held down the keyboard alone. Needs the window shown.
    bool grab(bool pointerToo);
    void ungrab();
    // What it has received so far: the characters of the keys, and "<keypad enter>".
    const std::string& typed();

private:
    Display* display_ = nullptr;
    Window window_ = 0;
    std::string typed_;
};

} // namespace tavro
