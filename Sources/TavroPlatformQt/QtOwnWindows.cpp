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
    return focus && madeByThisProcess(x11->connection(), *focus);
}

} // namespace tavro
