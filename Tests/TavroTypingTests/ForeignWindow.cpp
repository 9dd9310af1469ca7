/*
 * Opens a separate X connection with one window that selects key presses, gives it the focus on
 * request, and turns queued presses into text when asked. Callers check connected() first, since
 * the other calls use the display unguarded.
 */
#include "ForeignWindow.hpp"

#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace tavro {

ForeignWindow::ForeignWindow(const std::string& displayName) : display_(XOpenDisplay(displayName.c_str()))
{
    if (!display_) {
        return;
    }
    window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 600, 0, 300, 100, 0, 0, 0xFFFFFF);
    XSelectInput(display_, window_, KeyPressMask);
}

ForeignWindow::~ForeignWindow()
{
    if (display_) {
        XDestroyWindow(display_, window_);
        XCloseDisplay(display_);
    }
}

void ForeignWindow::focus()
{
    // No window manager runs here: the window is viewable once the server has mapped it.
    XMapRaised(display_, window_);
    XSync(display_, False);
    XSetInputFocus(display_, window_, RevertToPointerRoot, CurrentTime);
    XSync(display_, False);
}

const std::string& ForeignWindow::typed()
{
    XEvent event;
    // This does not wait: it takes the presses that have arrived and returns, so later ones need
    // another call.
    while (XCheckWindowEvent(display_, window_, KeyPressMask, &event)) {
        char text[8] = {};
        KeySym keysym = NoSymbol;
        const int length = XLookupString(&event.xkey, text, sizeof text, &keysym, nullptr);
        // Keypad Enter and Return both translate to a carriage return, so only the keysym tells
        // them apart.
        if (keysym == XK_KP_Enter) {
            typed_ += "<keypad enter>";
        } else {
            typed_.append(text, std::size_t(length));
        }
    }
    return typed_;
}

} // namespace tavro
