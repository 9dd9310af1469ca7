#include "TavroPlatformQt/QtOwnWindows.hpp"

#include <QApplication>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>

namespace tavro {

namespace {

// The window that has the X keyboard focus; none when typed keys go nowhere or to the
// window under the pointer.
std::optional<xcb_window_t> focusWindow(xcb_connection_t* connection)
{
    const std::unique_ptr<xcb_get_input_focus_reply_t, decltype(&std::free)> reply(
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr), &std::free);
    if (!reply || reply->focus == XCB_NONE || reply->focus == XCB_INPUT_FOCUS_POINTER_ROOT) {
        return std::nullopt;
    }
    return reply->focus;
}

} // namespace

bool QtOwnWindows::haveKeyboard() const
{
    if (menuOpen_) {
        return true;
    }
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11) {
        return false;
    }
    if (QApplication::activePopupWidget()) {
        return true;
    }
    // Asked of the X server rather than of Qt, which keeps a window active for a moment
    // after the focus has gone to another program (it waits whether the focus comes back
    // to one of its own windows); a reading arriving then would be refused.
    const auto focus = focusWindow(x11->connection());
    if (!focus) {
        return false;
    }
    const auto windows = QGuiApplication::allWindows();
    return std::any_of(windows.begin(), windows.end(),
                       [&](QWindow* window) { return window->handle() && window->winId() == *focus; });
}

} // namespace tavro
