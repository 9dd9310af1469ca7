#pragma once

#include <X11/Xlib.h>

#include <string>
#include <vector>
#include <sys/types.h>

namespace tavro {

// A window made through an X connection of its own, as another program makes its windows,
// or a toolkit other than Qt in this process (a desktop theme's file chooser). It names
// the given process of this host as its maker, as toolkits do (_NET_WM_PID and
// WM_CLIENT_MACHINE). Collects the keys and the pointer buttons it receives.
class OtherClientWindow {
public:
    // 300 x 100 pixels, its left edge at 600 and its top at top.
    OtherClientWindow(const std::string& displayName, pid_t maker, int top = 0);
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
    // What it has received so far: the characters of the keys ("\t" for Tab), and
    // "<keypad enter>". Every key that the server sent it before the call is there.
    const std::string& typed();
    // Every key press and release received so far, with the server's times.
    const std::vector<XKeyEvent>& keyEvents();
    // Every button press and release on the window so far, with the server's times.
    const std::vector<XButtonEvent>& buttonEvents();
    // What a program reads that takes a press with the very time of the same key's release
    // right before it for auto-repeat, and drops it.
    std::string typedForARepeatDroppingReader();

    Window window() const { return window_; }

private:
    void receive();
    std::string text(XKeyEvent& event) const;

    Display* display_ = nullptr;
    Window window_ = 0;
    std::string typed_;
    std::vector<XKeyEvent> keyEvents_;
    std::vector<XButtonEvent> buttonEvents_;
};

} // namespace tavro
