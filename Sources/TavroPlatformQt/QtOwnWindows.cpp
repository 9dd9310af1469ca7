#include "TavroPlatformQt/QtOwnWindows.hpp"

#include <QApplication>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tavro {

namespace {

template <class Reply>
using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

// Errors are taken here, so that a window gone in the meantime is no error event for Qt.
template <class Reply>
Owned<Reply> owned(Reply* reply, xcb_generic_error_t* error)
{
    std::free(error);
    return Owned<Reply>(reply, &std::free);
}

xcb_atom_t atom(xcb_connection_t* connection, std::string_view name)
{
    xcb_generic_error_t* error = nullptr;
    const auto reply = owned(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, std::uint16_t(name.size()), name.data()),
                              &error),
        error);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

std::optional<std::string> property(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t name,
                                    xcb_atom_t type)
{
    xcb_generic_error_t* error = nullptr;
    const auto reply = owned(
        xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, name, type, 0, 256), &error),
        error);
    if (!reply || reply->type != type) {
        return std::nullopt;
    }
    const auto* data = static_cast<const char*>(xcb_get_property_value(reply.get()));
    return std::string(data, std::size_t(xcb_get_property_value_length(reply.get())));
}

// The window that typed keys go to, but for grabs; none when they go nowhere or to
// whatever window is under the pointer.
std::optional<xcb_window_t> focusWindow(xcb_connection_t* connection)
{
    xcb_generic_error_t* error = nullptr;
    const auto reply =
        owned(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), &error), error);
    if (!reply || reply->focus == XCB_NONE || reply->focus == XCB_INPUT_FOCUS_POINTER_ROOT) {
        return std::nullopt;
    }
    return reply->focus;
}

std::optional<xcb_window_t> parentWindow(xcb_connection_t* connection, xcb_window_t window)
{
    xcb_generic_error_t* error = nullptr;
    const auto reply = owned(xcb_query_tree_reply(connection, xcb_query_tree(connection, window), &error), error);
    if (!reply || reply->parent == XCB_NONE || reply->parent == reply->root) {
        return std::nullopt;
    }
    return reply->parent;
}

// Whether the window, or the top-level window it lies in, was made by this process: it
// names this process and this host (_NET_WM_PID with WM_CLIENT_MACHINE). Qt's windows
// carry both, and so do those that a desktop theme's own dialogs (a file chooser) open
// in this process beside them.
bool madeByThisProcess(xcb_connection_t* connection, xcb_window_t window)
{
    const xcb_atom_t pidAtom = atom(connection, "_NET_WM_PID");
    if (pidAtom == XCB_ATOM_NONE) {
        return false;
    }
    for (std::optional<xcb_window_t> current = window; current; current = parentWindow(connection, *current)) {
        const auto pid = property(connection, *current, pidAtom, XCB_ATOM_CARDINAL);
        if (!pid) {
            continue;
        }
        std::uint32_t id = 0;
        if (pid->size() != sizeof id) {
            return false;
        }
        std::memcpy(&id, pid->data(), sizeof id);
        char host[HOST_NAME_MAX + 1] = {};
        ::gethostname(host, sizeof host - 1);
        return id == std::uint32_t(::getpid())
               && property(connection, *current, XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING) == host;
    }
    return false;
}

// Whether other X clients hold both the keyboard and the pointer, as an open menu does (a
// hot key held down holds the keyboard alone). Asked with a window that is never shown:
// the server says "already grabbed" before it looks whether a window can be grabbed at
// all, and otherwise grants nothing, so that asking moves no focus anywhere.
bool othersHoldKeyboardAndPointer(xcb_connection_t* connection, xcb_window_t unshown)
{
    xcb_generic_error_t* keyboardError = nullptr;
    const auto keyboard = owned(
        xcb_grab_keyboard_reply(connection,
                                xcb_grab_keyboard(connection, 0, unshown, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC,
                                                  XCB_GRAB_MODE_ASYNC),
                                &keyboardError),
        keyboardError);
    if (!keyboard || keyboard->status != XCB_GRAB_STATUS_ALREADY_GRABBED) {
        // Should a server grant it all the same, it is given back at once.
        if (keyboard && keyboard->status == XCB_GRAB_STATUS_SUCCESS) {
            xcb_ungrab_keyboard(connection, XCB_CURRENT_TIME);
        }
        return false;
    }
    xcb_generic_error_t* pointerError = nullptr;
    const auto pointer = owned(
        xcb_grab_pointer_reply(connection,
                               xcb_grab_pointer(connection, 0, unshown, 0, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC,
                                                XCB_NONE, XCB_NONE, XCB_CURRENT_TIME),
                               &pointerError),
        pointerError);
    if (pointer && pointer->status == XCB_GRAB_STATUS_SUCCESS) {
        xcb_ungrab_pointer(connection, XCB_CURRENT_TIME);
    }
    return pointer && pointer->status == XCB_GRAB_STATUS_ALREADY_GRABBED;
}

xcb_connection_t* x11Connection()
{
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

} // namespace

QtOwnWindows::QtOwnWindows(Clock::duration menuAnnouncement) : menuAnnouncement_(menuAnnouncement) {}

QtOwnWindows::~QtOwnWindows()
{
    if (xcb_connection_t* connection = x11Connection(); connection && askingWindow_ != XCB_NONE) {
        xcb_destroy_window(connection, askingWindow_);
        xcb_flush(connection);
    }
}

bool QtOwnWindows::haveKeyboard()
{
    xcb_connection_t* connection = x11Connection();
    if (!connection) {
        return false;
    }
    if (QApplication::activePopupWidget() || trayMenuHasKeyboard(connection)) {
        return true;
    }
    // Asked of the X server rather than of Qt, which keeps a window active for a moment
    // after the focus has gone to another program (it waits whether the focus comes back
    // to one of its own windows); a reading arriving then would be refused.
    const auto focus = focusWindow(connection);
    return focus && madeByThisProcess(connection, *focus);
}

bool QtOwnWindows::trayMenuHasKeyboard(xcb_connection_t* connection)
{
    // Grabs are looked at only while the menu may be open, so that typing at other times
    // never depends on them.
    if (!trayMenuAnnounced_) {
        return false;
    }
    if (askingWindow_ == XCB_NONE) {
        const xcb_window_t window = xcb_generate_id(connection);
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        xcb_generic_error_t* error = xcb_request_check(
            connection, xcb_create_window_checked(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1,
                                                  0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr));
        askingWindow_ = error ? XCB_NONE : window;
        std::free(error);
    }
    if (askingWindow_ != XCB_NONE && othersHoldKeyboardAndPointer(connection, askingWindow_)) {
        return true;
    }
    // The menu has closed, though the host may not have said so.
    if (Clock::now() - *trayMenuAnnounced_ >= menuAnnouncement_) {
        trayMenuAnnounced_.reset();
    }
    return false;
}

} // namespace tavro
