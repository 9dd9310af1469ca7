#pragma once

#include "TavroProgramTests/SessionBus.hpp"

#include <QPoint>
#include <QProcess>

#include <optional>
#include <string>

namespace tavro::test {

// A tray of the StatusNotifierItem kind, as the panels of most current desktops offer one:
// the "status-notifier-watcher" service and the "gtk-sni-tray-standalone" panel, which
// shows the items' icons on the X display and draws their menus from the D-Bus menu they
// export. Ready once the constructor returns (the panel is registered with the watcher);
// gone once the destructor returns.
class StatusNotifierHost {
public:
    StatusNotifierHost(const std::string& display, const SessionBus& bus);
    ~StatusNotifierHost();

    StatusNotifierHost(const StatusNotifierHost&) = delete;
    StatusNotifierHost& operator=(const StatusNotifierHost&) = delete;

    bool running() const { return error_.empty(); }
    // Why the tray is not running.
    const std::string& error() const { return error_; }
    // The middle of the icons that the panel shows (with one item, its icon's), on the
    // screen; none while it shows none.
    std::optional<QPoint> iconCentre() const;

private:
    bool start(QProcess& process, const QString& program, const QStringList& arguments);
    bool hostRegistered() const;

    const std::string display_;
    const SessionBus& bus_;
    QProcess watcher_;
    QProcess panel_;
    std::string error_;
};

} // namespace tavro::test
