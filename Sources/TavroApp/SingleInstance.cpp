#include "TavroApp/SingleInstance.hpp"

#include "TavroApp/TerminationSignals.hpp"
#include "TavroPlatformQt/QtMainLoop.hpp"

#include <QDir>
#include <QEventLoop>
#include <QLocalSocket>
#include <QTimer>

#include <unistd.h>

#include <optional>

namespace tavro {

namespace {

constexpr char reopenRequest[] = "reopen\n";
constexpr char reopenAnswer[] = "reopened\n";

// How long a later start waits for the running one in all: that one may itself still be
// starting (it takes the lock before it listens), or it may hang, which is then reported.
constexpr int answerTimeoutMs = 5000;
constexpr int retryPauseMs = 100;

// Whether the running program took the request and answered in time. A running program
// that does not read (stopped, or stuck) still has its connections queued by the system,
// so only its answer tells that it reopened. Waits in an event loop of its own, so that a
// termination signal (Ctrl+C) ends the wait at once.
SingleInstance::Claim askToReopen(const QString& socketPath)
{
    using Claim = SingleInstance::Claim;
    QEventLoop waiting;
    std::optional<Claim> claim;
    // The first outcome counts: the running program may close the connection right after
    // its answer.
    const auto finish = [&](Claim result) {
        if (!claim) {
            claim = result;
            waiting.quit();
        }
    };
    QtMainLoop loop;
    const TerminationSignals signals(loop, [&](int) { finish(Claim::interrupted); });
    // Precise: a coarse timer may end the wait up to 5 % early.
    QTimer::singleShot(answerTimeoutMs, Qt::PreciseTimer, &waiting, [&] { finish(Claim::noAnswer); });

    QLocalSocket socket;
    bool requested = false;
    QObject::connect(&socket, &QLocalSocket::connected, &waiting, [&] {
        requested = true;
        socket.write(reopenRequest);
    });
    QObject::connect(&socket, &QLocalSocket::readyRead, &waiting, [&] {
        if (socket.canReadLine()) {
            finish(socket.readLine() == reopenAnswer ? Claim::reopened : Claim::noAnswer);
        }
    });
    // Not listening yet: try again. Gone after the request: it will not answer.
    QObject::connect(&socket, &QLocalSocket::errorOccurred, &waiting, [&] {
        if (requested) {
            finish(Claim::noAnswer);
        } else {
            QTimer::singleShot(retryPauseMs, &socket, [&] { socket.connectToServer(socketPath); });
        }
    });
    // Started from the loop, so that an error reported at once is already heard.
    QTimer::singleShot(0, &socket, [&] { socket.connectToServer(socketPath); });
    waiting.exec();
    return claim.value_or(Claim::noAnswer);
}

} // namespace

SingleInstance::SingleInstance(const QString& folder, const QString& name)
    : socketPath_(QDir(folder).filePath(name + QStringLiteral("-%1.socket").arg(::getuid()))),
      lock_(QDir(folder).filePath(name + QStringLiteral("-%1.lock").arg(::getuid())))
{
    // Only a lock whose process is gone is stale, however old it is.
    lock_.setStaleLockTime(0);
}

SingleInstance::~SingleInstance()
{
    if (server_) {
        server_->close();
    }
}

QString SingleInstance::defaultFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QDir(runtime).exists() ? runtime : QDir::tempPath();
}

SingleInstance::Claim SingleInstance::claim()
{
    if (!lock_.tryLock(0)) {
        return askToReopen(socketPath_);
    }
    // A socket left by a program that ended without closing it.
    QLocalServer::removeServer(socketPath_);
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_.get(), &QLocalServer::newConnection, this, &SingleInstance::accept);
    // Without a socket this program still runs; later starts then find no answer.
    server_->listen(socketPath_);
    return Claim::first;
}

void SingleInstance::accept()
{
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        const auto readRequests = [this, socket] {
            while (socket->canReadLine()) {
                if (socket->readLine() == reopenRequest && onReopen) {
                    onReopen();
                    socket->write(reopenAnswer);
                }
            }
        };
        connect(socket, &QLocalSocket::readyRead, this, readRequests);
        // A request may still be unread when the sender has already gone.
        connect(socket, &QLocalSocket::disconnected, this, readRequests);
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    }
}

} // namespace tavro
