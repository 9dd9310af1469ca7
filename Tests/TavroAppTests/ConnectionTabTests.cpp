#include "AppTestRig.hpp"
#include "WidgetLookup.hpp"

#include "TavroApp/Editor/ConnectionTab.hpp"
#include "TavroApp/Widgets/NumberText.hpp"
#include "TavroApp/Widgets/PortPicker.hpp"
#include "TavroApp/Widgets/SegmentedControl.hpp"
#include "TavroApp/Widgets/Stepper.hpp"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>

namespace tavro {
namespace {

TEST(ConnectionTabText, UsbIdsAreShownInHexadecimalWhateverTheirRange)
{
    const struct {
        std::optional<std::int64_t> id;
        const char* shown;
    } cases[] = {
        {std::nullopt, "–"},
        {0x0403, "0403"},
        {0x6001, "6001"},
        {0x1a, "001A"},
        {0x12345, "12345"},
        {-1, "-0001"},
        {std::numeric_limits<std::int64_t>::max(), "7FFFFFFFFFFFFFFF"},
        {std::numeric_limits<std::int64_t>::min(), "-8000000000000000"},
    };
    for (const auto& [id, shown] : cases) {
        EXPECT_EQ(ConnectionTab::hex(id), QString::fromUtf8(shown));
    }
}

TEST(ConnectionTabText, OnlyASignAndDigitsThatFitReadAsAWholeNumber)
{
    const struct {
        const char* text;
        std::optional<std::int64_t> number;
    } cases[] = {
        {"4001", 4001},
        {"+12", 12},
        {"-5", -5},
        {"007", 7},
        {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
        {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
        {"9223372036854775808", std::nullopt},
        {"99999999999999999999999", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"+-1", std::nullopt},
        {" 12", std::nullopt},
        {"12a", std::nullopt},
        {"1.5", std::nullopt},
        {"1e3", std::nullopt},
    };
    for (const auto& [text, number] : cases) {
        EXPECT_EQ(NumberText::readWholeNumber(std::string_view(text)), number) << text;
    }
}

struct ConnectionTabTest : ::testing::Test {
    test::AppTestRig rig;
    std::shared_ptr<AppModel> model = rig.makeModel();
    DraftHolder draft{DeviceProfile{.name = "Scale", .source = SourceKind::Serial{"/dev/ttyUSB7"}}};
    ConnectionTab tab{*model, draft};

    const SourceKind& source() const { return draft.draft().source; }
    SegmentedControl& type() { return test::child<SegmentedControl>(tab, "sourceType"); }
    QLabel& note() { return test::child<QLabel>(tab, "identityNote"); }
};

const SerialPortInfo ftdi{.path = "/dev/ttyUSB0", .vendorID = 0x0403, .productID = 0x6001,
                          .serialNumber = "A10K3XYZ"};
const SerialPortInfo plain{.path = "/dev/ttyS0"};

TEST_F(ConnectionTabTest, ChoosingAPortTakesItsIdentityWhichATypedPathKeeps)
{
    model->engine().showPorts({ftdi, plain});
    auto& picker = test::child<PortPicker>(tab, "portPicker");
    EXPECT_EQ(picker.currentIndex(), 0);
    EXPECT_TRUE(note().isHidden());

    test::pick(picker, 1);
    const PortMatch identity{.vendorID = 0x0403, .productID = 0x6001, .serialNumber = Text("A10K3XYZ")};
    EXPECT_EQ(source(), SourceKind(SourceKind::Serial{"/dev/ttyUSB0", identity}));
    EXPECT_FALSE(note().isHidden());
    EXPECT_EQ(note().text(),
              "Will be found after re-plug via USB identity (VID 0403, PID 6001, SN A10K3XYZ).");

    test::typeInto(test::child<QLineEdit>(tab, "path"), "/dev/ttyUSB1");
    EXPECT_EQ(source(), SourceKind(SourceKind::Serial{"/dev/ttyUSB1", identity}));
    EXPECT_FALSE(note().isHidden());

    test::pick(picker, 2);
    EXPECT_EQ(source(), SourceKind(SourceKind::Serial{"/dev/ttyS0", std::nullopt}));
    EXPECT_TRUE(note().isHidden());
}

TEST_F(ConnectionTabTest, TheNoteShowsAMissingIdAsADash)
{
    draft.replace(DeviceProfile{.source = SourceKind::Serial{"/dev/ttyACM0", PortMatch{.productID = 0x6001}}});
    EXPECT_EQ(note().text(), "Will be found after re-plug via USB identity (VID –, PID 6001).");
}

TEST_F(ConnectionTabTest, TheTypeSwitchRemembersPathHostAndPortOfTheKindItLeaves)
{
    draft.edit([](DeviceProfile& profile) {
        profile.source = SourceKind::Serial{"/dev/ttyUSB7", PortMatch{.vendorID = 0x0403}};
    });
    const auto serial = draft.draft().serial;
    type().button(1)->click();
    EXPECT_EQ(source(), SourceKind(SourceKind::TCP{std::string(ConnectionTab::defaultHost), 4305}));

    test::typeInto(test::child<QLineEdit>(tab, "host"), "10.0.0.9");
    test::typeInto(test::child<QLineEdit>(tab, "tcpPort"), "4001");
    EXPECT_EQ(source(), SourceKind(SourceKind::TCP{"10.0.0.9", 4001}));

    type().button(0)->click();
    EXPECT_EQ(source(), SourceKind(SourceKind::Serial{"/dev/ttyUSB7", std::nullopt})) << "no identity comes back";
    type().button(1)->click();
    EXPECT_EQ(source(), SourceKind(SourceKind::TCP{"10.0.0.9", 4001}));
    EXPECT_EQ(draft.draft().serial, serial);
}

TEST_F(ConnectionTabTest, ATCPDeviceSwitchedToSerialStartsWithAnEmptyPath)
{
    draft.replace(DeviceProfile{.source = SourceKind::TCP{"scale.lab", 4001}});
    type().button(0)->click();
    EXPECT_EQ(source(), SourceKind(SourceKind::Serial{"", std::nullopt}));
    type().button(1)->click();
    EXPECT_EQ(source(), SourceKind(SourceKind::TCP{"scale.lab", 4001}));
}

TEST_F(ConnectionTabTest, APortTextThatIsNoNumberChangesNothingAndGoesBackWhenLeft)
{
    draft.replace(DeviceProfile{.source = SourceKind::TCP{"scale.lab", 4001}});
    auto& port = test::child<QLineEdit>(tab, "tcpPort");
    EXPECT_EQ(port.text(), "4001");
    for (const char* text : {"40x", "", "99999999999999999999999"}) {
        test::paste(port, text);
        EXPECT_EQ(source(), SourceKind(SourceKind::TCP{"scale.lab", 4001})) << text;
    }
    Q_EMIT port.editingFinished();
    EXPECT_EQ(port.text(), "4001");

    test::typeInto(port, "70000");
    EXPECT_EQ(source(), SourceKind(SourceKind::TCP{"scale.lab", 70000})) << "no range check";
}

TEST_F(ConnectionTabTest, TheInterfaceIsHiddenForTCPAndKeepsItsSettings)
{
    auto& interface = *test::child<QComboBox>(tab, "baudRate").parentWidget();
    EXPECT_FALSE(interface.isHidden());
    draft.replace(DeviceProfile{.source = SourceKind::TCP{"scale.lab", 4001}, .serial = {.baudRate = 1200}});
    EXPECT_TRUE(interface.isHidden());
    EXPECT_EQ(draft.draft().serial.baudRate, 1200);
}

TEST_F(ConnectionTabTest, StoredValuesThatAreNoChoiceShowNoneAndStay)
{
    draft.replace(DeviceProfile{.source = SourceKind::Serial{"/dev/ttyUSB0"},
                                .serial = {.baudRate = 14400, .dataBits = 5, .stopBits = 3}});
    auto& baud = test::child<QComboBox>(tab, "baudRate");
    EXPECT_EQ(baud.currentIndex(), -1);
    EXPECT_EQ(test::child<SegmentedControl>(tab, "dataBits").currentIndex(), -1);
    EXPECT_EQ(test::child<SegmentedControl>(tab, "stopBits").currentIndex(), -1);
    EXPECT_EQ(draft.draft().serial.baudRate, 14400);

    test::pick(baud, baud.findText("19200"));
    test::child<SegmentedControl>(tab, "dataBits").button(0)->click();
    test::child<SegmentedControl>(tab, "parity").button(1)->click();
    test::child<SegmentedControl>(tab, "handshake").button(2)->click();
    test::child<QAbstractButton>(tab, "dtr").click();
    const SerialSettings edited{.baudRate = 19200, .dataBits = 7, .parity = Parity::even, .stopBits = 3,
                                .flowControl = FlowControl::xonXoff, .dtr = false};
    EXPECT_EQ(draft.draft().serial, edited);
}

TEST_F(ConnectionTabTest, ThePauseStepsWithinZeroToOneHundred)
{
    auto& pause = test::child<Stepper>(tab, "interCharDelay");
    EXPECT_FALSE(pause.minusButton()->isEnabled());
    pause.plusButton()->click();
    EXPECT_EQ(draft.draft().serial.interCharDelayMs, 1);

    draft.edit([](DeviceProfile& profile) { profile.serial.interCharDelayMs = 100; });
    EXPECT_FALSE(pause.plusButton()->isEnabled());
    pause.minusButton()->click();
    EXPECT_EQ(draft.draft().serial.interCharDelayMs, 99);
}

TEST_F(ConnectionTabTest, CommandsAfterConnectingAreEditedInTheCopy)
{
    test::child<QAbstractButton>(tab, "addItem").click();
    test::typeInto(test::child<QLineEdit>(tab, "item0"), "SIR\\r\\n");
    EXPECT_EQ(draft.draft().initCommands, std::vector<Text>{Text("SIR\\r\\n")});
}

} // namespace
} // namespace tavro
