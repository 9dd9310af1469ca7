/*
 * Runs a dbus-daemon as a child process and keeps a named Qt connection to it. The constructor
 * starts the daemon, reads the address it prints, then connects; a failing step leaves its text in
 * error_, which is what running() looks at. Later calls find the connection again by its name.
 */
#include "TavroProgramTests/SessionBus.hpp"

#include <QDBusMessage>
#include <QDBusVariant>
#include <QUuid>

namespace tavro::test {

SessionBus::SessionBus() : connectionName_(QStringLiteral("test-bus-") + QUuid::createUuid().toString())
{
    daemon_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    daemon_.start("dbus-daemon", {"--session", "--nofork", "--nopidfile", "--print-address=1"});
    if (!daemon_.waitForStarted()) {
        error_ = "dbus-daemon did not start: " + daemon_.errorString().toStdString();
        return;
    }
    // The 10 s limit each wait for output, not the whole loop. If the daemon exits or stays
    // silent, the wait fails and the address read below is empty.
    while (!daemon_.canReadLine() && daemon_.waitForReadyRead(10000)) {
    }
    address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    if (address_.isEmpty()) {
        error_ = "dbus-daemon gave no address";
        return;
    }
    if (!QDBusConnection::connectToBus(address_, connectionName_).isConnected()) {
        error_ = "the test cannot connect to the bus at " + address_.toStdString();
    }
}

SessionBus::~SessionBus()
{
    QDBusConnection::disconnectFromBus(connectionName_);
    if (daemon_.state() != QProcess::NotRunning) {
        daemon_.terminate();
        if (!daemon_.waitForFinished(5000)) {
            daemon_.kill();
            daemon_.waitForFinished();
        }
    }
}

QVariant SessionBus::property(const QString& service, const QString& path, const QString& interface,
                              const QString& name) const
{
    QDBusMessage get = QDBusMessage::createMethodCall(service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << interface << name;
    const QDBusMessage reply = connection().call(get, QDBus::Block, 5000);
    // An error reply or a timeout gives an invalid QVariant. Get wraps its value in a D-Bus
    // variant, which is unwrapped below.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return {};
    }
    return reply.arguments().first().value<QDBusVariant>().variant();
}

} // namespace tavro::test
