/*
 * Checks the German texts of the monitor view and of the lines it copies to the clipboard. The
 * test logs entries straight into a device's status, shows the view, sends a command through its
 * field and reads the copied text back.
 */
#include "MonitorTestRig.hpp"

#include "TavroApp/Monitor/MonitorListModel.hpp"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

namespace tavro {
namespace {

using test::monitorEntry;

TEST(GermanMonitorView, KindWordsTimesAndTheEnginesErrorAreGerman)
{
    test::MonitorRig rig({DeviceProfile{.name = "Waage", .source = SourceKind::Serial{.path = "/dev/null-waage"}}});
    rig.app.loop.runUntilIdle();
    DeviceStatus& status = rig.status(0);
    // Drops anything logged while the loop ran, so that the list starts with the entries below.
    status.clearMonitor();
    status.log(monitorEntry(MonitorKind::rx, "<STX>", {0x02}));
    status.log(monitorEntry(MonitorKind::reading, "12,5 g → Ausgabe"));
    status.log(monitorEntry(MonitorKind::dropped, "nicht erkannt: ?"));
    status.log(monitorEntry(MonitorKind::info, "verbunden: /dev/ttyUSB0"));
    rig.show();

    // The list writes the time as German does: 24 hours and a comma before the milliseconds.
    const QString time = rig.list().model()->index(0, 0).data(MonitorListModel::timeRole).toString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d,\\d{3}$")).match(time).hasMatch()) << time.toStdString();

    // The device is not connected, so sending this command adds an error entry, the fifth line.
    QTest::keyClicks(&rig.child<QLineEdit>("monitorCommandField"), "SI");
    QTest::mouseClick(&rig.child<QPushButton>("monitorSend"), Qt::LeftButton);
    QTest::mouseClick(&rig.child<QPushButton>("monitorCopy"), Qt::LeftButton);
    const QString copied = QGuiApplication::clipboard()->text();
    const QStringList lines = copied.split(u'\n');
    // Four logged entries and the failed command. A newline at the end of the copy would make a
    // sixth part.
    ASSERT_EQ(lines.size(), 5) << copied.toStdString();
    // Copied lines carry the full UTC time with a point, unlike the German time in the list.
    EXPECT_EQ(lines[0], QStringLiteral("2026-01-31T08:15:02.250Z RX <STX>"));
    EXPECT_EQ(lines[1], QStringLiteral("2026-01-31T08:15:02.250Z WERT 12,5 g → Ausgabe"));
    EXPECT_EQ(lines[2], QStringLiteral("2026-01-31T08:15:02.250Z \u2014 nicht erkannt: ?"));
    EXPECT_EQ(lines[3], QStringLiteral("2026-01-31T08:15:02.250Z INFO verbunden: /dev/ttyUSB0"));
    // The test does not set this entry's time, so only the end of the line is compared.
    EXPECT_TRUE(lines[4].endsWith(QStringLiteral("Z FEHLER Befehl: nicht verbunden"))) << lines[4].toStdString();

    EXPECT_EQ(rig.child<QPushButton>("monitorClear").text(), QStringLiteral("Leeren"));
    EXPECT_EQ(rig.child<QLineEdit>("monitorTestField").placeholderText(),
              QStringLiteral("Testzeile (wie empfangen verarbeiten)"));
}

} // namespace
} // namespace tavro
