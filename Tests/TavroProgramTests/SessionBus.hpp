#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QVariant>

#include <string>

namespace tavro::test {

// A private D-Bus session bus, as a desktop session has one: a dbus-daemon of its own,
// ready once the constructor returns, gone once the destructor returns. The test talks
// on it through connection().
class SessionBus {
public:
    SessionBus();
    ~SessionBus();

    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;

    bool running() const { return error_.empty(); }
    // Why the bus is not running.
    const std::string& error() const { return error_; }
    // For DBUS_SESSION_BUS_ADDRESS.
    const QString& address() const { return address_; }
    QDBusConnection connection() const { return QDBusConnection(connectionName_); }
    // A property of an object on the bus; invalid when there is no such object or property.
    QVariant property(const QString& service, const QString& path, const QString& interface,
                      const QString& name) const;

private:
    QProcess daemon_;
    QString address_;
    QString connectionName_;
    std::string error_;
};

} // namespace tavro::test
