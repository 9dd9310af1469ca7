#pragma once

#include "TavroPlatform/MainLoop.hpp"
#include "TavroPlatform/Signal.hpp"
#include "TavroPlatform/X11TrayWatch.hpp"

#include <QObject>

#include <memory>

namespace tavro {

// Tells whether a tray is there to show the icon: a StatusNotifierItem host on the session
// bus (the watcher service, with a host registered with it) or an X11 tray (the owner of
// the screen's _NET_SYSTEM_TRAY selection), and when one appears.
//
// Qt decides on its first tray icon, once per process, whether the icon goes over the
// session bus, and asks nobody again: a host that comes later is never used. So the
// icon is made only once this watcher has seen a tray, and QSystemTrayIcon is never asked
// whether one is available. Both kinds of tray are followed by what is announced of them
// (the watcher service's signals, the X server's news of the selection's owner), never
// looked for on a timer: a program waiting for a tray does not keep the CPU awake.
//
// Main thread only; needs a QGuiApplication.
class TrayHostWatcher final : public QObject {
    Q_OBJECT

public:
    // The X11 tray is watched where Qt shows the program on an X server.
    explicit TrayHostWatcher(MainLoop& loop);

    // Whether a tray is there now.
    bool present() const { return busHost_ || (x11Tray_ && x11Tray_->present()); }

    // Notified once a tray is there where none was.
    Signal<> appeared;

private Q_SLOTS:
    // Asks the watcher service whether a host is registered; the answer comes later.
    void askBus();

private:
    void setBusHost(bool registered);
    // Notifies when a tray has just appeared.
    void update();

    std::unique_ptr<X11TrayWatch> x11Tray_;
    bool busHost_ = false;
    bool known_ = false;
    // Only the answer to the latest question counts.
    unsigned question_ = 0;
};

} // namespace tavro
