/*
 * Checks the German texts of the sheet for adding a device and of the device editor, and how the
 * editor's footer shares its width. Each test stores one profile through the rig before it makes
 * the model, builds the widgets directly on that model and looks up their parts by name.
 */
#include "TavroAppTests/AppTestRig.hpp"
#include "TavroAppTests/WidgetLookup.hpp"

#include "TavroApp/Editor/DeviceEditorView.hpp"
#include "TavroApp/Settings/AddDeviceSheet.hpp"
#include "TavroApp/Widgets/SegmentedControl.hpp"
#include "TavroApp/Widgets/Stepper.hpp"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace tavro {
namespace {

TEST(GermanDeviceForms, SheetAndEditorSpeakGerman)
{
    test::AppTestRig rig;
    const DeviceProfile device{.name = "Waage",
                               .source = SourceKind::Serial{"/dev/ttyUSB0", PortMatch{.productID = 0x6001}}};
    rig.store({device});
    const auto model = rig.makeModel();

    AddDeviceSheet sheet(*model, {}, std::nullopt);
    EXPECT_EQ(test::child<SegmentedControl>(sheet, "sourceType").button(0)->text(), "Seriell / USB");
    EXPECT_EQ(test::child<QAbstractButton>(sheet, "autoDetect").text(), "Automatisch erkennen");
    // With no port to offer, the picker's first entry is the text for an empty list.
    EXPECT_EQ(test::child<QComboBox>(sheet, "portPicker").itemText(0), "Keine Ports gefunden");

    DeviceEditorView editor(*model, device.id, {}, device, 0, "");
    EXPECT_EQ(test::child<QAbstractButton>(editor, "apply").text(), "Übernehmen");
    EXPECT_EQ(test::child<SegmentedControl>(editor, "handshake").button(0)->text(), "keiner");
    EXPECT_EQ(test::child<Stepper>(editor, "interCharDelay").findChild<QLabel*>()->text(),
              "Pause zwischen gesendeten Zeichen: 0 ms");
    // The profile sets only a product ID: the vendor ID shows as a dash, and 0x6001 appears in
    // hexadecimal without its prefix.
    EXPECT_EQ(test::child<QLabel>(editor, "identityNote").text(),
              "Wird beim Umstecken über USB-Kennung wiedergefunden (VID –, PID 6001).");
}

// German state texts are longer than English ones: beside a long error, the state must still
// read whole at the editor's width in a settings window of its default size, and the error
// give up room instead.
TEST(GermanDeviceForms, TheFooterKeepsTheStateWholeAndShortensTheError)
{
    test::AppTestRig rig;
    const DeviceProfile device{.name = "Waage", .source = SourceKind::Serial{"/dev/tavro-no-such-port"}};
    rig.store({device});
    const auto model = rig.makeModel();
    model->start();
    DeviceEditorView editor(*model, device.id, {}, device, 0, "");
    editor.resize(720, 620);
    editor.show();
    // The widths compared below are those of a window that is shown and laid out.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    // The engine's own status object, so changes made here reach the editor for this device.
    DeviceStatus& status = *model->engine().status(device.id);
    const std::string error = "CSV: /home/anna/Dokumente/qx Tavro/Waage-2024-05-17.csv konnte nicht geöffnet "
                              "werden: Keine Berechtigung";
    status.setLastError(error);
    const auto& state = test::child<QLabel>(editor, "stateText");
    const auto& shownError = test::child<QLabel>(editor, "lastError");

    for (const SourceState& sourceState :
         {SourceState{SourceState::Connected{}}, SourceState{SourceState::Connecting{}},
          SourceState{SourceState::Disconnected{.reason = "Port nicht vorhanden"}}}) {
        status.setState(sourceState);
        SCOPED_TRACE(status.stateText());
        // Lets pending events, such as layout requests, run before the widths are read.
        QCoreApplication::processEvents();
        EXPECT_EQ(state.text().toStdString(), status.stateText());
        EXPECT_GE(state.width(), state.sizeHint().width());
        EXPECT_GE(shownError.width(), 120); // enough to read what it is about
        // Less than the size hint means that the error really is shortened here; the tooltip still
        // holds it whole, after a warning sign.
        EXPECT_LT(shownError.width(), shownError.sizeHint().width());
        EXPECT_EQ(shownError.toolTip().toStdString(), "\u26A0\uFE0E " + error);
        const auto& apply = test::child<QAbstractButton>(editor, "apply");
        // Maps the button's right edge into the editor's coordinates: the long error must not push
        // the button out of the window.
        EXPECT_LE(apply.mapTo(&editor, QPoint(apply.width(), 0)).x(), editor.width());
    }
}

} // namespace
} // namespace tavro
