#include "TavroPlatformQt/QtOwnWindows.hpp"

#include <QApplication>
#include <QtGui/qguiapplication_platform.h>

// After Qt: the X headers define macros (None, Bool) that clash with it.
#include "TavroPlatform/X11Focus.hpp"

namespace tavro {

QtOwnWindows::QtOwnWindows(Clock::duration menuAnnouncement) : menuAnnouncement_(menuAnnouncement) {}

QtOwnWindows::~QtOwnWindows() = default;

X11Focus* QtOwnWindows::focus()
{
    if (!focus_) {
        const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        if (x11 && x11->display()) {
            focus_ = std::make_unique<X11Focus>(x11->display());
        }
    }
    return focus_.get();
}

bool QtOwnWindows::haveKeyboard()
{
    X11Focus* x11 = focus();
    if (!x11) {
        return false;
    }
    if (QApplication::activePopupWidget() || trayMenuHasKeyboard(*x11)) {
        return true;
    }
    // Asked of the X server rather than of Qt, which keeps a window active for a moment
    // after the focus has gone to another program (it waits whether the focus comes back
    // to one of its own windows); a reading arriving then would be refused.
    return x11->focusMadeByThisProcess();
}

bool QtOwnWindows::trayMenuHasKeyboard(X11Focus& focus)
{
    // Grabs are looked at only while the menu may be open, so that typing at other times
    // never depends on them.
    if (!trayMenuAnnounced_) {
        return false;
    }
    if (focus.othersHoldKeyboardAndPointer()) {
        return true;
    }
    // The menu has closed, though the host may not have said so.
    if (Clock::now() - *trayMenuAnnounced_ >= menuAnnouncement_) {
        trayMenuAnnounced_.reset();
    }
    return false;
}

} // namespace tavro
