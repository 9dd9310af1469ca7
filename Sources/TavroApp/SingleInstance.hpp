#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace tavro {

// One running program per user and bundle identifier. The first start holds a lock file
// and listens on a local socket beside it; a later start finds the lock taken, asks the
// running program to reopen through the socket, waits for its answer and ends. SIGTERM,
// SIGINT and SIGHUP end that wait at once; they must be blocked (TerminationSignals::block()).
class SingleInstance final : public QObject {
public:
    enum class Claim {
        // This process is the one: it listens from now on.
        first,
        // Another process runs and has reopened.
        reopened,
        // Another process holds the lock but did not answer within 5 s.
        noAnswer,
        // A termination signal ended the wait for the answer.
        interrupted,
    };

    // folder holds the lock file and the socket; name tells them apart (bundle identifier).
    SingleInstance(const QString& folder, const QString& name);
    ~SingleInstance() override;

    // The folder for the lock and the socket: $XDG_RUNTIME_DIR, else the temporary folder.
    static QString defaultFolder();

    Claim claim();

    // Called on the main thread for every reopen request of a later start, which gets its
    // answer once this returns.
    std::function<void()> onReopen;

private:
    void accept();

    QString socketPath_;
    QLockFile lock_;
    std::unique_ptr<QLocalServer> server_;
};

} // namespace tavro
