#pragma once

#include "TavroProgramTests/SessionBus.hpp"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <string>
#include <vector>

namespace tavro::test {

// Watches the method calls on a session bus that match a rule, as dbus-monitor sees them:
// a call between two other parties, such as a panel asking a program about its menu,
// which neither says anything about. Watching once the constructor returns; stops when
// it is destroyed.
class BusMonitor {
public:
    BusMonitor(const SessionBus& bus, const QString& matchRule);
    ~BusMonitor();

    BusMonitor(const BusMonitor&) = delete;
    BusMonitor& operator=(const BusMonitor&) = delete;

    bool running() const { return error_.empty(); }
    // Why it is not watching.
    const std::string& error() const { return error_; }
    // How many calls of the method the destination (a unique bus name) has been sent so far.
    int calls(const QString& destination, const QString& member);

private:
    // Takes the lines dbus-monitor has written since the last time.
    void readLines();

    QProcess process_;
    QByteArray partial_;
    // Each line split at its tabs: type, time, serial, sender, destination, path,
    // interface, member.
    std::vector<QStringList> lines_;
    std::string error_;
};

} // namespace tavro::test
