#include "TavroApp/SingleInstance.hpp"

#include <QDir>
#include <QLocalSocket>
#include <QThread>

#include <unistd.h>

namespace tavro {

namespace {

constexpr char reopenRequest[] = "reopen\n";

// How long a later start keeps trying to reach the running one, which may itself still be
// starting (it takes the lock before it listens).
constexpr int answerTimeoutMs = 5000;
constexpr int retryPauseMs = 100;

bool sendReopen(const QString& socketPath)
{
    for (int waited = 0; waited < answerTimeoutMs; waited += retryPauseMs) {
        QLocalSocket socket;
        socket.connectToServer(socketPath);
        if (socket.waitForConnected(retryPauseMs)) {
            socket.write(reopenRequest);
            const bool sent = socket.waitForBytesWritten(answerTimeoutMs);
            socket.disconnectFromServer();
            return sent;
        }
        QThread::msleep(retryPauseMs);
    }
    return false;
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
        return sendReopen(socketPath_) ? Claim::reopenSent : Claim::noAnswer;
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
