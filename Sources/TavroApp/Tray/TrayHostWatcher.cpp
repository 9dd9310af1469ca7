#include "TavroApp/Tray/TrayHostWatcher.hpp"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QGuiApplication>

// After Qt: the X headers define macros (None, Bool) that clash with it.
#include <X11/Xlib.h>

#include <string>

namespace tavro {

namespace {

const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString watcherPath = QStringLiteral("/StatusNotifierWatcher");
constexpr int lookEveryMs = 500;
constexpr int answerTimeoutMs = 5000;

bool x11TrayOwned()
{
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    Display* display = x11 ? x11->display() : nullptr;
    if (!display) {
        return false;
    }
    const std::string selection = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(display));
    return XGetSelectionOwner(display, XInternAtom(display, selection.c_str(), False)) != 0;
}

} // namespace

TrayHostWatcher::TrayHostWatcher()
{
    lookForX11Tray_.setInterval(lookEveryMs);
    connect(&lookForX11Tray_, &QTimer::timeout, this, [this] { update(); });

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

bool TrayHostWatcher::present()
{
    update();
    return known_;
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
    known_ = busHost_ || x11TrayOwned();
    if (known_) {
        lookForX11Tray_.stop();
    } else if (!lookForX11Tray_.isActive()) {
        lookForX11Tray_.start();
    }
    if (known_ && !wasKnown) {
        appeared.notify();
    }
}

} // namespace tavro
