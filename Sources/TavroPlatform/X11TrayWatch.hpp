#pragma once

#include "TavroPlatform/MainLoop.hpp"

#include <functional>
#include <memory>
#include <string>

namespace tavro {

// Whether an X11 tray is there, that is a client owning the default screen's
// _NET_SYSTEM_TRAY_S<n> selection, followed as trays come and go without asking on a
// timer: the X server announces every change of the selection's owner (XFixes) on a
// connection of the watch's own, which the main loop watches. A server without XFixes is
// asked once, at the start. Main thread only.
class X11TrayWatch {
public:
    using Changed = std::function<void(bool present)>;

    // displayName empty means $DISPLAY; without a display there is never a tray.
    // onChanged is called when a tray has come where none was, or has gone; never from
    // within the constructor.
    X11TrayWatch(MainLoop& loop, std::string displayName, Changed onChanged);
    // Closing the connection ends the watch.
    ~X11TrayWatch();

    X11TrayWatch(const X11TrayWatch&) = delete;
    X11TrayWatch& operator=(const X11TrayWatch&) = delete;

    bool present() const;

private:
    struct State;

    std::shared_ptr<State> state_;
};

} // namespace tavro
