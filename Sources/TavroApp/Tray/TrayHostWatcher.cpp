#include "TavroApp/Tray/TrayHostWatcher.hpp"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QGuiApplication>

namespace tavro {

namespace {

const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString watcherPath = QStringLiteral("/StatusNotifierWatcher");
constexpr int answerTimeoutMs = 5000;

} // namespace

TrayHostWatcher::TrayHostWatcher(MainLoop& loop)
{
    // On the display that Qt and the rest of the program use: $DISPLAY.
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        x11Tray_ = std::make_unique<X11TrayWatch>(loop, std::string(), [this](bool) { update(); });
    }

    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        auto* service = new QDBusServiceWatcher(watcherService, bus, QDBusServiceWatcher::WatchForOwnerChange, this);
        connect(service, &QDBusServiceWatcher::serviceOwnerChanged, this, &TrayHostWatcher::askBus);
        for (const QString& signal : {QStringLiteral("StatusNotifierHostRegistered"),
                                     QStringLiteral("StatusNotifierHostUnregistered")}) {
            bus.connect(watcherService, watcherPath, watcherService, signal, this, SLOT(askBus()));
        }
        askBus();
    }
    update();
}

void TrayHostWatcher::askBus()
{
    const unsigned question = ++question_;
    QDBusMessage get = QDBusMessage::createMethodCall(watcherService, watcherPath,
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << watcherService << QStringLiteral("IsStatusNotifierHostRegistered");
    auto* answer = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(get, answerTimeoutMs), this);
    connect(answer, &QDBusPendingCallWatcher::finished, this, [this, question](QDBusPendingCallWatcher* call) {
        call->deleteLater();
        if (question != question_) {
            return;
        }
        const QDBusPendingReply<QDBusVariant> reply = *call;
        // No watcher, or one that cannot say: no host.
        setBusHost(reply.isValid() && reply.value().variant().toBool());
    });
}

void TrayHostWatcher::setBusHost(bool registered)
{
    busHost_ = registered;
    update();
}

void TrayHostWatcher::update()
{
    const bool wasKnown = known_;
    known_ = present();
    if (known_ && !wasKnown) {
        appeared.notify();
    }
}

} // namespace tavro
