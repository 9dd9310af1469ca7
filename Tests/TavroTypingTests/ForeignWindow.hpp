#pragma once

#include <X11/Xlib.h>

#include <string>

namespace tavro {

// A window of another X client: it has a connection of its own, so to the X server it is
// another program's window, and Qt knows nothing of it. Collects the keys it receives.
class ForeignWindow {
public:
    explicit ForeignWindow(const std::string& displayName);
    ~ForeignWindow();

    ForeignWindow(const ForeignWindow&) = delete;
    ForeignWindow& operator=(const ForeignWindow&) = delete;

    bool connected() const { return display_ != nullptr; }
    // Shows the window and gives it the keyboard focus.
    void focus();
    // What it has received so far: the characters of the keys, and "<keypad enter>".
    const std::string& typed();

private:
    Display* display_ = nullptr;
    Window window_ = 0;
    std::string typed_;
};

} // namespace tavro
