#include "TavroAppTests/AppTestRig.hpp"
#include "TavroAppTests/WidgetLookup.hpp"

#include "TavroApp/Editor/DeviceEditorView.hpp"
#include "TavroApp/Settings/AddDeviceSheet.hpp"
#include "TavroApp/Widgets/SegmentedControl.hpp"
#include "TavroApp/Widgets/Stepper.hpp"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>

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
    EXPECT_EQ(test::child<QComboBox>(sheet, "portPicker").itemText(0), "Keine Ports gefunden");

    DeviceEditorView editor(*model, device.id, {}, device, 0, "");
    EXPECT_EQ(test::child<QAbstractButton>(editor, "apply").text(), "Übernehmen");
    EXPECT_EQ(test::child<SegmentedControl>(editor, "handshake").button(0)->text(), "keiner");
    EXPECT_EQ(test::child<Stepper>(editor, "interCharDelay").findChild<QLabel*>()->text(),
              "Pause zwischen gesendeten Zeichen: 0 ms");
    EXPECT_EQ(test::child<QLabel>(editor, "identityNote").text(),
              "Wird beim Umstecken über USB-Kennung wiedergefunden (VID –, PID 6001).");
}

} // namespace
} // namespace tavro
