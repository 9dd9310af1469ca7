/*
 * Plays another X client that can take the focus or grab the keyboard, and records the input it
 * gets. The accessors first call receive(), which syncs and drains the queue into the key and
 * button histories, appending the text of presses to typed_ on the way. The histories only grow,
 * so a caller interested in one step compares with what was there before. Everything but
 * connected() and window() needs an open display.
 */
#include "OtherClientWindow.hpp"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <unistd.h>

#include <climits>
#include <cstring>

namespace tavro {

OtherClientWindow::OtherClientWindow(const std::string& displayName, pid_t maker, int top)
    : display_(XOpenDisplay(displayName.c_str()))
{
    if (!display_) {
        return;
    }
    window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 600, top, 300, 100, 0, 0, 0xFFFFFF);
    XSelectInput(display_, window_, KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask);
    const long pid = maker; // Xlib takes 32-bit items as longs
    // Format 32 makes Xlib read the data as an array of long, so passing the address of a pid_t
    // directly would read the wrong size.
    XChangeProperty(display_, window_, XInternAtom(display_, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    char host[HOST_NAME_MAX + 1] = {};
    // One byte is held back from the call, and the buffer starts zeroed, so the name stays
    // terminated for strlen even if it was cut off.
    gethostname(host, sizeof host - 1);
    XTextProperty machine{reinterpret_cast<unsigned char*>(host), XA_STRING, 8, std::strlen(host)};
    XSetWMClientMachine(display_, window_, &machine);
}

OtherClientWindow::~OtherClientWindow()
{
    if (display_) {
        XDestroyWindow(display_, window_);
        XCloseDisplay(display_);
    }
}

void OtherClientWindow::focus()
{
    // No window manager runs here: the window is viewable once the server has mapped it.
    XMapRaised(display_, window_);
    XSync(display_, False);
    XSetInputFocus(display_, window_, RevertToPointerRoot, CurrentTime);
    XSync(display_, False);
}

bool OtherClientWindow::grab(bool pointerToo)
{
    bool granted =
        XGrabKeyboard(display_, window_, False, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess;
    if (pointerToo) {
        // The pointer is not requested once the keyboard has been refused.
        granted = granted
                  && XGrabPointer(display_, window_, False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None, None,
                                  CurrentTime) == GrabSuccess;
    }
    return granted;
}

void OtherClientWindow::ungrab()
{
    // Both are released whichever were taken, as ungrabbing something this client does not hold
    // has no effect. The sync makes sure the server has let go before the caller goes on.
    XUngrabPointer(display_, CurrentTime);
    XUngrabKeyboard(display_, CurrentTime);
    XSync(display_, False);
}

void OtherClientWindow::receive()
{
    XSync(display_, False); // what the server sent before is here now
    XEvent event;
    while (XCheckWindowEvent(display_, window_, KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask,
                             &event)) {
        if (event.type == ButtonPress || event.type == ButtonRelease) {
            // Buttons are stored apart and skip the key handling, which would read the event as a
            // key.
            buttonEvents_.push_back(event.xbutton);
            continue;
        }
        keyEvents_.push_back(event.xkey);
        if (event.type == KeyPress) {
            typed_ += text(event.xkey);
        }
    }
}

std::string OtherClientWindow::text(XKeyEvent& event) const
{
    char characters[8] = {};
    KeySym keysym = NoSymbol;
    const int length = XLookupString(&event, characters, sizeof characters, &keysym, nullptr);
    if (keysym == XK_KP_Enter) {
        return "<keypad enter>";
    }
    return std::string(characters, std::size_t(length));
}

const std::string& OtherClientWindow::typed()
{
    receive();
    return typed_;
}

const std::vector<XKeyEvent>& OtherClientWindow::keyEvents()
{
    receive();
    return keyEvents_;
}

const std::vector<XButtonEvent>& OtherClientWindow::buttonEvents()
{
    receive();
    return buttonEvents_;
}

std::string OtherClientWindow::typedForARepeatDroppingReader()
{
    receive();
    std::string result;
    // Works from the whole key history on each call and leaves typed_ alone, so both views of the
    // same input can be compared.
    for (std::size_t index = 0; index < keyEvents_.size(); ++index) {
        XKeyEvent& event = keyEvents_[index];
        const XKeyEvent* before = index > 0 ? &keyEvents_[index - 1] : nullptr;
        // A release and a press of keycode 36, both at time 5000, count as a repeat and the press
        // is dropped; with the press at 5001 it is kept. The two must be neighbours: another key's
        // event in between also keeps it.
        const bool repeat = event.type == KeyPress && before && before->type == KeyRelease
                            && before->keycode == event.keycode && before->time == event.time;
        if (event.type == KeyPress && !repeat) {
            result += text(event);
        }
    }
    return result;
}

} // namespace tavro
