#pragma once

#include "TavroPlatform/Signal.hpp"

#include <QObject>
#include <QTimer>

namespace tavro {

// Tells whether a tray is there to show the icon: a StatusNotifierItem host on the session
// bus (the watcher service, with a host registered with it) or an X11 tray (the owner of
// the screen's _NET_SYSTEM_TRAY selection), and when one appears.
//
// Qt decides on its first tray icon, once per process, whether the icon goes over the
// session bus, and asks nobody again: a host that comes later is never used. So the
// icon is made only once this watcher has seen a tray, and QSystemTrayIcon is never asked
// whether one is available. The session bus is followed by its signals; the X11 tray is
// looked for twice a second while no tray is known.
//
// Main thread only; needs a QGuiApplication.
class TrayHostWatcher final : public QObject {
    Q_OBJECT

public:
    TrayHostWatcher();

    // Whether a tray is there now; looks at the X11 tray afresh.
    bool present();

    // Notified once a tray is there where none was.
    Signal<> appeared;

private Q_SLOTS:
    // Asks the watcher service whether a host is registered; the answer comes later.
    void askBus();

private:
    void setBusHost(bool registered);
    // Notifies when a tray has just appeared, and keeps looking for the X11 tray while none is known.
    void update();

    QTimer lookForX11Tray_;
    bool busHost_ = false;
    bool known_ = false;
    // Only the answer to the latest question counts.
    unsigned question_ = 0;
};

} // namespace tavro
