#include "OtherClientWindow.hpp"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <unistd.h>

#include <climits>
#include <cstring>

namespace tavro {

OtherClientWindow::OtherClientWindow(const std::string& displayName, pid_t maker)
    : display_(XOpenDisplay(displayName.c_str()))
{
    if (!display_) {
        return;
    }
    window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 600, 0, 300, 100, 0, 0, 0xFFFFFF);
    XSelectInput(display_, window_, KeyPressMask);
    const long pid = maker; // Xlib takes 32-bit items as longs
    XChangeProperty(display_, window_, XInternAtom(display_, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    char host[HOST_NAME_MAX + 1] = {};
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
        granted = granted
                  && XGrabPointer(display_, window_, False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None, None,
                                  CurrentTime) == GrabSuccess;
    }
    return granted;
}

void OtherClientWindow::ungrab()
{
    XUngrabPointer(display_, CurrentTime);
    XUngrabKeyboard(display_, CurrentTime);
    XSync(display_, False);
}

const std::string& OtherClientWindow::typed()
{
    XEvent event;
    while (XCheckWindowEvent(display_, window_, KeyPressMask, &event)) {
        char text[8] = {};
        KeySym keysym = NoSymbol;
        const int length = XLookupString(&event.xkey, text, sizeof text, &keysym, nullptr);
        if (keysym == XK_KP_Enter) {
            typed_ += "<keypad enter>";
        } else {
            typed_.append(text, std::size_t(length));
        }
    }
    return typed_;
}

} // namespace tavro
