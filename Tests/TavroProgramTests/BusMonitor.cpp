/*
 * Runs dbus-monitor as a child process and counts method calls in its tab-separated output. The
 * constructor blocks until the monitor is in place, or leaves the reason in error_ after a failed
 * start or ten seconds. Each later count first drains the pipe through readLines, which only ever
 * appends to lines_, so a count covers everything since the start.
 */
#include "TavroProgramTests/BusMonitor.hpp"

#include "TavroTypingTests/TextFieldWindow.hpp"

#include <algorithm>

namespace tavro::test {

BusMonitor::BusMonitor(const SessionBus& bus, const QString& matchRule)
{
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start("dbus-monitor", {"--address", bus.address(), "--profile", matchRule});
    if (!process_.waitForStarted()) {
        error_ = "dbus-monitor did not start: " + process_.errorString().toStdString();
        return;
    }
    // It gives up the name the bus gave it once it has become a monitor.
    const auto monitoring = [this] {
        readLines();
        return std::ranges::any_of(lines_, [](const QStringList& line) {
            return line.size() > 7 && line[0] == QStringLiteral("sig") && line[7] == QStringLiteral("NameLost");
        });
    };
    if (!runEventsUntil(monitoring, 10000)) {
        error_ = "dbus-monitor did not start watching";
    }
}

BusMonitor::~BusMonitor()
{
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished();
    }
}

int BusMonitor::calls(const QString& destination, const QString& member)
{
    readLines();
    return static_cast<int>(std::ranges::count_if(lines_, [&](const QStringList& line) {
        // The size check comes first because shorter lines have no field 7 to index.
        return line.size() > 7 && line[0] == QStringLiteral("mc") && line[4] == destination && line[7] == member;
    }));
}

void BusMonitor::readLines()
{
    partial_ += process_.readAllStandardOutput();
    // A read can end in the middle of a line; that rest stays in partial_ until its line break
    // arrives.
    for (qsizetype end = partial_.indexOf('\n'); end >= 0; end = partial_.indexOf('\n')) {
        lines_.push_back(QString::fromUtf8(partial_.first(end)).split(QLatin1Char('\t')));
        partial_.remove(0, end + 1);
    }
}

} // namespace tavro::test
