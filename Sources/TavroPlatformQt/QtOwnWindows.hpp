#pragma once

#include <chrono>
#include <memory>
#include <optional>

namespace tavro {

class X11Focus;

// Whether keys typed now would reach this program itself, so that typed readings never
// land in its own forms and menus: the window with the X keyboard focus is one that this
// process made (Qt's, or a desktop theme's file chooser beside them), one of its popups
// (a menu, a picker's list) holds the keyboard without having the focus, or the tray's
// menu is open in the tray host, which draws it in its own process and holds the keyboard
// while it is open. Typed keys reach X clients only, so a program shown other than through
// X never has them. The X server is asked through Qt's connection. Needs a QApplication,
// which it must not outlive; main thread only.
class QtOwnWindows {
public:
    using Clock = std::chrono::steady_clock;

    // How long after the tray's menu was announced a free keyboard does not yet mean that
    // the menu has closed: a host may ask for the menu before it draws it.
    static constexpr std::chrono::milliseconds defaultMenuAnnouncement{1000};

    explicit QtOwnWindows(Clock::duration menuAnnouncement = defaultMenuAnnouncement);
    ~QtOwnWindows();

    QtOwnWindows(const QtOwnWindows&) = delete;
    QtOwnWindows& operator=(const QtOwnWindows&) = delete;

    bool haveKeyboard();

    // The tray's menu is about to open, perhaps drawn by a tray host in its own process.
    // Until it is said to have closed, a menu of another client that holds the keyboard
    // and the pointer is taken for it. A host need not say so: a free keyboard, once the
    // announcement has passed, means that the menu has closed as well.
    void trayMenuOpening() { trayMenuAnnounced_ = Clock::now(); }
    // The tray's menu has closed. Not every tray host says so.
    void trayMenuClosed() { trayMenuAnnounced_.reset(); }

private:
    // Null where Qt does not show the program on an X server.
    X11Focus* focus();
    bool trayMenuHasKeyboard(X11Focus& focus);

    const Clock::duration menuAnnouncement_;
    std::optional<Clock::time_point> trayMenuAnnounced_;
    // On Qt's connection; made on first use.
    std::unique_ptr<X11Focus> focus_;
};

} // namespace tavro
