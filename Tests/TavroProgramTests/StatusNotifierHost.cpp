#include "TavroProgramTests/StatusNotifierHost.hpp"

#include "TavroTypingTests/TextFieldWindow.hpp"

namespace tavro::test {

namespace {

void stop(QProcess& process)
{
    if (process.state() == QProcess::NotRunning) {
        return;
    }
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished();
    }
}

} // namespace

StatusNotifierHost::StatusNotifierHost(const std::string& display, const SessionBus& bus) : bus_(bus)
{
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", QString::fromStdString(display));
    environment.insert("DBUS_SESSION_BUS_ADDRESS", bus.address());
    for (QProcess* process : {&watcher_, &panel_}) {
        process->setProcessEnvironment(environment);
        // Both talk a lot about what they see.
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->setStandardOutputFile(QProcess::nullDevice());
    }
    if (!start(watcher_, "status-notifier-watcher", {}) || !start(panel_, "gtk-sni-tray-standalone", {"--top"})) {
        return;
    }
    if (!runEventsUntil([this] { return hostRegistered(); }, 10000)) {
        error_ = "the panel did not register with the watcher";
    }
}

StatusNotifierHost::~StatusNotifierHost()
{
    stop(panel_);
    stop(watcher_);
}

bool StatusNotifierHost::start(QProcess& process, const QString& program, const QStringList& arguments)
{
    process.start(program, arguments);
    if (!process.waitForStarted()) {
        error_ = program.toStdString() + " did not start: " + process.errorString().toStdString();
        return false;
    }
    return true;
}

bool StatusNotifierHost::hostRegistered() const
{
    return bus_
        .property("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher", "org.kde.StatusNotifierWatcher",
                  "IsStatusNotifierHostRegistered")
        .toBool();
}

} // namespace tavro::test
