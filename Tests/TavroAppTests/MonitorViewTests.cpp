/*
 * Drives the monitor page of the app through its widgets and checks the rows, the clipboard, the
 * serial line and the device's status. Entries go into a DeviceStatus, a list model carries them
 * to the rows after a short delay, and the view reads from the navigation which device to show.
 * Entries logged before the view is shown are there at once, so those checks compare directly;
 * later entries need a wait that retries. Quiet devices never connect, which leaves a test in
 * charge of what their monitors hold.
 */
#include "MonitorTestRig.hpp"

#include "Support/PseudoTerminal.hpp"
#include "TavroApp/Monitor/MonitorListModel.hpp"
#include "TavroApp/Widgets/ElidingComboBox.hpp"
#include "TavroCore/Escapes.hpp"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace tavro {
namespace {

using namespace std::chrono_literals;
using test::monitorEntry;
using test::monitorMorning;
using test::quietDevice;

// Not printable on purpose: the same entry can be told apart as the text <STX><CR><LF> and as the
// hex 02 0D 0A.
const Bytes stxCrLf{0x02, 0x0D, 0x0A};

QString clipboardText()
{
    return QGuiApplication::clipboard()->text();
}

// One entry of every kind, the first at the fixed morning time.
void logEveryKind(DeviceStatus& status)
{
    // The times step by a millisecond, a second, a minute and a day, so that the copied lines show
    // each part of the timestamp changing, up to the date of the last entry.
    status.log(monitorEntry(MonitorKind::info, "connected: /dev/ttyUSB0"));
    status.log(monitorEntry(MonitorKind::rx, "<STX><CR><LF>", stxCrLf, monitorMorning + 1ms));
    // The escapes decode to four bytes, 53 49 0D 0A, which the hex test expects in this row.
    status.log(monitorEntry(MonitorKind::tx, "SI<CR><LF>", Escapes::decode("SI\\r\\n"), monitorMorning + 20ms));
    // This entry and the dropped one carry bytes although their kinds are not shown as hex;
    // without bytes the hex test could not tell that the kind decides.
    status.log(monitorEntry(MonitorKind::reading, "12.5 g → output", Escapes::decode("12.5 g"), monitorMorning + 1s));
    status.log(monitorEntry(MonitorKind::dropped, "not recognized: ?", Escapes::decode("?"), monitorMorning + 1min));
    status.log(monitorEntry(MonitorKind::error, "Command (label): not connected", {}, monitorMorning + 24h));
}

// Copies through the button with nothing selected, which takes all the entries, joined by line
// breaks with none after the last.
TEST(MonitorView, CopyPutsOneLinePerEntryAndNeverTheHexBytes)
{
    test::MonitorRig rig({quietDevice("Scale")});
    // Logged before the view exists, so that the rows need no waiting for an update.
    logEveryKind(rig.status(0));
    rig.show();
    // The times are UTC with milliseconds: 02.250 plus 20 ms gives 02.270 for the sent entry, and
    // 24 hours more than the start gives 1 February for the error. A dropped entry has a dash
    // where the others have a word.
    const QString expected = QStringLiteral("2026-01-31T08:15:02.250Z INFO connected: /dev/ttyUSB0\n"
                                            "2026-01-31T08:15:02.251Z RX <STX><CR><LF>\n"
                                            "2026-01-31T08:15:02.270Z TX SI<CR><LF>\n"
                                            "2026-01-31T08:15:03.250Z VALUE 12.5 g → output\n"
                                            "2026-01-31T08:16:02.250Z \u2014 not recognized: ?\n"
                                            "2026-02-01T08:15:02.250Z ERROR Command (label): not connected");

    QTest::mouseClick(&rig.child<QPushButton>("monitorCopy"), Qt::LeftButton);
    EXPECT_EQ(clipboardText(), expected);
    rig.child<QCheckBox>("monitorHex").click();
    // Emptied so that the next check cannot pass on the text left by the first copy.
    QGuiApplication::clipboard()->clear();
    QTest::mouseClick(&rig.child<QPushButton>("monitorCopy"), Qt::LeftButton);
    EXPECT_EQ(clipboardText(), expected);

    // An empty monitor copies an empty text in place of what was there.
    QTest::mouseClick(&rig.child<QPushButton>("monitorClear"), Qt::LeftButton);
    // The clipboard still holds the six lines here, so an empty result shows that the copy did
    // write.
    QTest::mouseClick(&rig.child<QPushButton>("monitorCopy"), Qt::LeftButton);
    EXPECT_EQ(clipboardText(), QString());
    EXPECT_TRUE(rig.status(0).monitor().empty());
}

// Switches the hex box on and off over the same entries. The kind decides first, then whether
// there are bytes to show.
TEST(MonitorView, HexShowsTheBytesOfReceivedAndSentEntriesOnly)
{
    test::MonitorRig rig({quietDevice("Scale")});
    DeviceStatus& status = rig.status(0);
    logEveryKind(status);
    // A received entry without bytes keeps its text in hex mode, where an empty row would say
    // nothing.
    status.log(monitorEntry(MonitorKind::rx, "(no bytes)"));
    rig.show();
    const QStringList texts{"connected: /dev/ttyUSB0", "<STX><CR><LF>", "SI<CR><LF>", "12.5 g → output",
                            "not recognized: ?", "Command (label): not connected", "(no bytes)"};
    EXPECT_EQ(rig.rowTexts(), texts);

    rig.child<QCheckBox>("monitorHex").click();
    // Two rows change, the received and the sent one. The reading and the dropped entry have bytes
    // too, yet keep their text.
    EXPECT_EQ(rig.rowTexts(), (QStringList{"connected: /dev/ttyUSB0", "02 0D 0A", "53 49 0D 0A", "12.5 g → output",
                                           "not recognized: ?", "Command (label): not connected", "(no bytes)"}));
    rig.child<QCheckBox>("monitorHex").click();
    EXPECT_EQ(rig.rowTexts(), texts);
}

// Pausing is a state of the device's status that the checkbox both sets and follows, while
// clearing works whether paused or not.
TEST(MonitorView, PauseKeepsNewEntriesOutWhileClearStillEmptiesTheList)
{
    test::MonitorRig rig({quietDevice("Scale")});
    DeviceStatus& status = rig.status(0);
    status.log(monitorEntry(MonitorKind::info, "before"));
    rig.show();
    auto& pause = rig.child<QCheckBox>("monitorPause");

    pause.click();
    EXPECT_TRUE(status.monitorPaused());
    status.log(monitorEntry(MonitorKind::rx, "while paused"));
    // That nothing arrives cannot be polled for, so the test waits three update delays, long
    // enough for a wrongly accepted entry to show up.
    QTest::qWait(3 * MonitorListModel::syncDelayMs);
    EXPECT_EQ(rig.rowTexts(), QStringList{"before"});

    QTest::mouseClick(&rig.child<QPushButton>("monitorClear"), Qt::LeftButton);
    // The status is emptied by the click, but the rows follow with the next delayed update, hence
    // the retry.
    QTRY_COMPARE(rig.rowCount(), 0);

    pause.click();
    EXPECT_FALSE(status.monitorPaused());
    status.log(monitorEntry(MonitorKind::rx, "after"));
    QTRY_COMPARE(rig.rowTexts(), QStringList{"after"});

    // The box follows the status too.
    status.setMonitorPaused(true);
    // Checked without a wait: the box is told directly and does not go through the list's delayed
    // update.
    EXPECT_TRUE(pause.isChecked());
}

// Scrolling to the end is tied to a new last entry, not to any change of the model. The test moves
// the scroll bar back to the top before each step, so that staying and following can be told
// apart.
TEST(MonitorView, TheListFollowsANewLastEntryAndNothingElse)
{
    test::MonitorRig rig({quietDevice("Scale")});
    DeviceStatus& status = rig.status(0);
    const auto logLines = [&](int count) {
        for (int line = 0; line < count; ++line) {
            status.log(monitorEntry(MonitorKind::rx, "line " + std::to_string(line)));
        }
    };
    // Enough lines to overflow the view at its smallest size; with all rows in sight the scroll
    // bar would have no range to test.
    logLines(100);
    rig.show();
    QScrollBar& scroll = *rig.list().verticalScrollBar();
    ASSERT_EQ(rig.rowCount(), 100);
    EXPECT_EQ(scroll.value(), 0) << "nothing scrolls when the view is first shown";

    logLines(1);
    QTRY_COMPARE(rig.rowCount(), 101);
    // Rules out the case where the maximum is 0 and the next check would pass without any
    // scrolling.
    EXPECT_GT(scroll.value(), 0);
    EXPECT_EQ(scroll.value(), scroll.maximum());

    // Changes that bring no new last entry leave the user's place alone.
    scroll.setValue(0);
    // Three changes that might move the list: a new connection state, new texts in the received
    // rows, and a line that the pause keeps out.
    status.setState(SourceState{SourceState::Connecting{}});
    rig.child<QCheckBox>("monitorHex").click();
    status.setMonitorPaused(true);
    logLines(1);
    QTest::qWait(3 * MonitorListModel::syncDelayMs);
    EXPECT_EQ(scroll.value(), 0);

    // At the limit the oldest rows go and the newest is still followed.
    status.setMonitorPaused(false);
    logLines(int(DeviceStatus::monitorLimit));
    QTRY_COMPARE(rig.rowCount(), int(DeviceStatus::monitorLimit));
    // Back to the top, since the lines just added have already moved the list to its end.
    scroll.setValue(0);
    status.log(monitorEntry(MonitorKind::tx, "newest"));
    QTRY_COMPARE(rig.rowTexts().back(), QStringLiteral("newest"));
    EXPECT_EQ(rig.rowCount(), int(DeviceStatus::monitorLimit));
    EXPECT_EQ(rig.rowTexts().front(), QStringLiteral("line 1"));
    EXPECT_EQ(scroll.value(), scroll.maximum());
}

// A reset would lose the selection and the scroll position. The model is therefore expected to
// compare its rows with the monitor and to report one removal at the front and one insertion at
// the end, however many entries came in between.
TEST(MonitorView, RowsComeInBatchesByDifferenceNotByReset)
{
    test::MonitorRig rig({quietDevice("Scale")});
    DeviceStatus& status = rig.status(0);
    // Filled to its limit of 500, so that each further entry pushes out an old one.
    for (std::size_t line = 0; line < DeviceStatus::monitorLimit; ++line) {
        status.log(monitorEntry(MonitorKind::rx, "old " + std::to_string(line)));
    }
    rig.show();
    QAbstractItemModel& rows = *rig.list().model();
    // The spies start after the view is shown, which keeps the first filling of the list out of
    // their counts.
    QSignalSpy resets(&rows, &QAbstractItemModel::modelReset);
    QSignalSpy removed(&rows, &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(&rows, &QAbstractItemModel::rowsInserted);
    // The last row, "old 499", is far from the 20 rows that are about to go, so its selection has
    // to survive.
    rig.list().selectionModel()->select(rows.index(499, 0), QItemSelectionModel::Select);

    // Logged in one go without running the event loop, so that all 20 fall into the same update.
    for (int line = 0; line < 20; ++line) {
        status.log(monitorEntry(MonitorKind::rx, "new " + std::to_string(line)));
    }
    QTRY_COMPARE(rig.rowTexts().back(), QStringLiteral("new 19"));
    EXPECT_EQ(resets.count(), 0);
    // Stops the test here if there was no removal, as the next lines read the first recorded
    // signal. Its arguments are the parent, the first row and the last row.
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed[0][1].toInt(), 0);
    EXPECT_EQ(removed[0][2].toInt(), 19);
    ASSERT_EQ(inserted.count(), 1);
    // Rows are numbered after the removal: 500 less 20 leaves 480, so the new ones take 480 to
    // 499.
    EXPECT_EQ(inserted[0][1].toInt(), 480);
    EXPECT_EQ(inserted[0][2].toInt(), 499);
    EXPECT_EQ(rig.rowTexts().front(), QStringLiteral("old 20"));
    // The selected row moved up with its entry.
    const QModelIndexList selected = rig.list().selectionModel()->selectedIndexes();
    ASSERT_EQ(selected.size(), 1);
    // 499 less the 20 removed rows.
    EXPECT_EQ(selected[0].row(), 479);

    // A clear and a few new entries between two updates replace every row.
    status.clearMonitor();
    status.log(monitorEntry(MonitorKind::info, "fresh"));
    QTRY_COMPARE(rig.rowTexts(), QStringList{"fresh"});
}

// Copies a selection with the keyboard, in the same line format as the button.
TEST(MonitorView, SelectedRowsAreCopiedWithControlC)
{
    test::MonitorRig rig({quietDevice("Scale")});
    logEveryKind(rig.status(0));
    rig.show();
    rig.view->activateWindow();
    // Keyboard focus takes effect in an active window; without this wait the key press could miss
    // the list.
    ASSERT_TRUE(QTest::qWaitForWindowActive(rig.view.get()));
    QAbstractItemView& list = rig.list();
    list.setFocus();
    // Selected in the order 3, 1, while the copy is expected in row order, oldest first.
    list.selectionModel()->select(list.model()->index(3, 0), QItemSelectionModel::Select);
    list.selectionModel()->select(list.model()->index(1, 0), QItemSelectionModel::Select);

    QTest::keyClick(&list, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboardText(), QStringLiteral("2026-01-31T08:15:02.251Z RX <STX><CR><LF>\n"
                                              "2026-01-31T08:15:03.250Z VALUE 12.5 g → output"));
}

// Runs against a pseudo terminal that stands in for the scale. Send writes to the line, whereas
// Test feeds a line to the parser as if the device had sent it, with nothing going over the wire.
TEST(MonitorView, SendAndTestGoThroughTheConnectedDevice)
{
    test::PseudoTerminal line;
    DeviceProfile scale{.name = "Scale", .source = SourceKind::Serial{.path = line.path()}};
    // The pattern needs a decimal point and the unit g, which "12.50 g" below satisfies.
    scale.parse.pattern = R"(^(?<value>-?\d+\.\d+) (?<unit>g)$)";
    test::MonitorRig rig({scale});
    DeviceStatus& status = rig.status(0);
    // Sending needs a connection, so the engine's loop runs until there is one, for at most five
    // seconds.
    ASSERT_TRUE(rig.app.loop.runUntil([&] { return status.isConnected(); }, 5s)) << status.stateText();
    rig.show();
    QTRY_COMPARE(rig.child<QLabel>("monitorStateText").text(), QStringLiteral("connected"));
    // Asks for the row count on each call, so that a retried comparison looks at the row that is
    // last by then.
    const auto lastRow = [&] { return rig.list().model()->index(rig.rowCount() - 1, 0); };

    auto& command = rig.child<QLineEdit>("monitorCommandField");
    // The field receives backslashes and letters, six characters after SI less two, that is SI\r\n
    // as typed; sending decodes them to the four bytes read below.
    QTest::keyClicks(&command, "SI\\r\\n");
    QTest::keyClick(&command, Qt::Key_Return);
    EXPECT_EQ(line.read(4, 5s), "SI\r\n");
    QTRY_COMPARE(lastRow().data().toString(), QStringLiteral("SI<CR><LF>"));
    EXPECT_EQ(lastRow().data(MonitorListModel::kindRole).toInt(), int(MonitorKind::tx));
    // The command stays in the field, which is what lets the button send it a second time.
    EXPECT_EQ(command.text(), QStringLiteral("SI\\r\\n"));
    QTest::mouseClick(&rig.child<QPushButton>("monitorSend"), Qt::LeftButton);
    EXPECT_EQ(line.read(4, 5s), "SI\r\n");

    // Taken from the status, because the list may not have caught up with the second send yet.
    const auto rowsBefore = static_cast<int>(status.monitor().size());
    auto& testLine = rig.child<QLineEdit>("monitorTestField");
    QTest::keyClicks(&testLine, "12.50 g");
    QTest::keyClick(&testLine, Qt::Key_Return);
    rig.app.loop.runUntilIdle();
    QTRY_COMPARE(lastRow().data().toString(), QStringLiteral("12.50 g → output"));
    EXPECT_EQ(rig.rowCount(), rowsBefore + 1) << "no rx row for a test line";
    EXPECT_EQ(testLine.text(), QStringLiteral("12.50 g"));
    // The test line counts as a reading; the two commands do not.
    EXPECT_EQ(status.counter(), 1);
}

// The view does not check the connection itself: the button stays usable and the engine logs the
// refusal, which reaches the list like any other entry.
TEST(MonitorView, SendingToADeviceThatIsNotConnectedShowsTheEnginesError)
{
    test::MonitorRig rig({DeviceProfile{.name = "Scale", .source = SourceKind::Serial{.path = "/dev/null-scale"}}});
    // Lets the work from starting the device run first, so that its entries stand before the
    // command's error, which has to be the last.
    rig.app.loop.runUntilIdle();
    rig.show();
    QTest::keyClicks(&rig.child<QLineEdit>("monitorCommandField"), "P");
    QTest::mouseClick(&rig.child<QPushButton>("monitorSend"), Qt::LeftButton);
    // Read from the status right after the click, with no wait; the row in the list needs one.
    const auto& last = rig.status(0).monitor().back();
    EXPECT_EQ(last.kind, MonitorKind::error);
    EXPECT_EQ(last.text, "Command (label): not connected");
    QTRY_COMPARE(rig.rowTexts().back(), QStringLiteral("Command (label): not connected"));
}

// The shown device comes from the navigation, in both directions: picking one writes it there, and
// setting it there moves the picker. The hex box and the two fields belong to the view and stay as
// they are when the device changes.
TEST(MonitorView, ShowsTheNavigationsDeviceElseTheFirstAndKeepsItsOwnState)
{
    test::MonitorRig rig({quietDevice("Scale"), quietDevice("Caliper")});
    rig.status(0).log(monitorEntry(MonitorKind::info, "scale"));
    rig.status(1).log(monitorEntry(MonitorKind::info, "caliper"));
    rig.show();
    auto& picker = rig.child<QComboBox>("monitorDevicePicker");
    auto& hex = rig.child<QCheckBox>("monitorHex");
    auto& command = rig.child<QLineEdit>("monitorCommandField");
    auto& testLine = rig.child<QLineEdit>("monitorTestField");
    ASSERT_EQ(picker.count(), 2);
    EXPECT_EQ(picker.currentIndex(), 0);
    EXPECT_EQ(rig.rowTexts(), QStringList{"scale"});
    EXPECT_EQ(rig.child<QLabel>("monitorStateText").text(), QStringLiteral("disconnected"));

    hex.click();
    QTest::keyClicks(&command, "SI");
    QTest::keyClicks(&testLine, "1.0 g");
    // The picker reacts to the key as to a choice by mouse, and the rows are replaced at once,
    // without the delay that new entries have.
    QTest::keyClick(&picker, Qt::Key_Down);
    EXPECT_EQ(rig.navigation.monitorDevice(), rig.device(1).id);
    EXPECT_EQ(picker.currentIndex(), 1);
    EXPECT_EQ(rig.rowTexts(), QStringList{"caliper"});
    EXPECT_TRUE(hex.isChecked());
    EXPECT_EQ(command.text(), QStringLiteral("SI"));
    EXPECT_EQ(testLine.text(), QStringLiteral("1.0 g"));

    rig.navigation.setMonitorDevice(rig.device(0).id);
    EXPECT_EQ(picker.currentIndex(), 0);
    EXPECT_EQ(rig.rowTexts(), QStringList{"scale"});

    // Without a chosen device the first one is shown, also when another becomes first.
    rig.navigation.setMonitorDevice(std::nullopt);
    AppConfig config = rig.model->config();
    config.devices.insert(config.devices.begin(), quietDevice("Gauge"));
    // The index stays 0 but now means Gauge, whose monitor is empty, so the rows of Scale have to
    // go.
    rig.model->commit(config);
    EXPECT_EQ(picker.count(), 3);
    EXPECT_EQ(picker.itemText(0), QStringLiteral("Gauge"));
    EXPECT_EQ(picker.currentIndex(), 0);
    EXPECT_EQ(rig.rowCount(), 0);
}

TEST(MonitorView, ALongDeviceNameShowsItsBeginningAndWholeInItsTooltip)
{
    const std::string longName = "Precision balance in the weighing room, bench 3, left of the fume hood";
    test::MonitorRig rig({quietDevice(longName), quietDevice("Caliper")});
    auto& picker = test::child<ElidingComboBox>(rig.show(), "monitorDevicePicker");
    // Makes sure that the name does not fit; otherwise the checks of the shortened text would
    // prove nothing.
    EXPECT_LT(picker.width(), picker.fontMetrics().horizontalAdvance(QString::fromStdString(longName)));
    EXPECT_TRUE(picker.shownText().startsWith("Precision balance"));
    EXPECT_TRUE(picker.shownText().endsWith(u'…'));
    EXPECT_EQ(test::toolTipOf(picker).toStdString(), longName);

    // A name that fits is shown whole, and the tooltip changes along with it.
    rig.navigation.setMonitorDevice(rig.device(1).id);
    EXPECT_EQ(picker.shownText(), "Caliper");
    EXPECT_EQ(test::toolTipOf(picker), "Caliper");
}

// Tells two cases apart: a chosen device that was removed while others remain, and no devices at
// all. In the first the buttons still follow the fields, in the second they stay off.
TEST(MonitorView, AMissingDeviceShowsNothingAndSendsNothing)
{
    test::MonitorRig rig({quietDevice("Scale"), quietDevice("Caliper")});
    rig.status(1).log(monitorEntry(MonitorKind::info, "caliper"));
    // Chosen explicitly. Without a choice the view would fall back to the first device, and
    // removing Scale would simply show Caliper.
    rig.navigation.setMonitorDevice(rig.device(0).id);
    rig.show();
    auto& picker = rig.child<QComboBox>("monitorDevicePicker");
    auto& send = rig.child<QPushButton>("monitorSend");
    auto& test = rig.child<QPushButton>("monitorTest");
    // Asks whether the controls were hidden themselves, which does not depend on the state of the
    // window around them.
    const auto toolbarHidden = [&] {
        return rig.child<QCheckBox>("monitorPause").isHidden() && rig.child<QPushButton>("monitorClear").isHidden() &&
               rig.child<QPushButton>("monitorCopy").isHidden();
    };
    EXPECT_FALSE(toolbarHidden());
    // The command field is still empty, so there is nothing to send.
    EXPECT_FALSE(send.isEnabled());

    // The removed device stays chosen: nothing is shown, and what is sent goes nowhere.
    rig.model->remove(rig.device(0).id);
    EXPECT_EQ(picker.count(), 1);
    EXPECT_EQ(picker.currentIndex(), -1);
    EXPECT_EQ(rig.child<QLabel>("monitorStateText").text(), QString());
    EXPECT_TRUE(toolbarHidden());
    EXPECT_EQ(rig.rowCount(), 0);
    QTest::keyClicks(&rig.child<QLineEdit>("monitorCommandField"), "SI");
    QTest::keyClicks(&rig.child<QLineEdit>("monitorTestField"), "1.0 g");
    EXPECT_TRUE(send.isEnabled());
    EXPECT_TRUE(test.isEnabled());
    QTest::mouseClick(&send, Qt::LeftButton);
    QTest::mouseClick(&test, Qt::LeftButton);
    rig.app.loop.runUntilIdle();
    EXPECT_EQ(rig.status(0).monitor().size(), 1u); // the remaining device saw nothing

    // With no device at all, Send and Test stay off whatever the fields hold.
    rig.navigation.setMonitorDevice(std::nullopt);
    // After the first removal index 0 is Caliper, the last device left.
    rig.model->remove(rig.device(0).id);
    EXPECT_EQ(picker.count(), 0);
    EXPECT_EQ(picker.currentIndex(), -1);
    EXPECT_TRUE(toolbarHidden());
    EXPECT_FALSE(send.isEnabled());
    EXPECT_FALSE(test.isEnabled());
}

} // namespace
} // namespace tavro
