#include "TavroApp/Widgets/DesktopOpener.hpp"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>

#include <signal.h>

namespace tavro {

namespace {

// Runs in the child between fork and exec, so only async-signal-safe calls. The opener
// would otherwise inherit the termination signals that this process blocks for its
// signalfd, and hand them on to the file manager or editor it starts: that program would
// then ignore Ctrl+C, SIGTERM and the session's SIGHUP at logout, and end only by SIGKILL,
// its unsaved work lost.
void startWithDefaultSignals()
{
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    for (int signal = 1; signal < NSIG; ++signal) {
        // SIGKILL, SIGSTOP and the C library's own signals refuse; they are left as they are.
        ::sigaction(signal, &byDefault, nullptr);
    }
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
}

} // namespace

void openWithDesktop(const std::filesystem::path& path, std::function<void(bool opened)> done, const QString& opener)
{
    // Owned by the application, so that an opener still running at the end (one that waits
    // for the application it started) goes with it; what it started stays.
    auto* process = new QProcess(QCoreApplication::instance());
    process->setProgram(opener);
    // Absolute, so that no path can be taken for one of the opener's options.
    std::error_code noFolder;
    const auto absolute = std::filesystem::absolute(path, noFolder);
    process->setArguments({QFile::decodeName(QByteArray::fromStdString(absolute.native()))});
    // Why it failed is the opener's to say, on our standard error.
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setChildProcessModifier(startWithDefaultSignals);
    // A process that started always finishes, a crashed one too; one that did not start
    // only reports the error, maybe from within start(). Queued, so that done never runs
    // inside this call, nor for an opener that the end of the program stops.
    QObject::connect(
        process, &QProcess::finished, process,
        [process, done](int code, QProcess::ExitStatus status) {
            process->deleteLater();
            done(status == QProcess::NormalExit && code == 0);
        },
        Qt::QueuedConnection);
    QObject::connect(
        process, &QProcess::errorOccurred, process,
        [process, done](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart) {
                process->deleteLater();
                done(false);
            }
        },
        Qt::QueuedConnection);
    process->start();
}

} // namespace tavro
