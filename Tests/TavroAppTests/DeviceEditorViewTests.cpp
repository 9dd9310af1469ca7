#include "AppTestRig.hpp"
#include "WidgetLookup.hpp"

#include "TavroApp/Editor/DeviceEditorView.hpp"
#include "TavroApp/Widgets/ElidingLineEdit.hpp"
#include "TavroApp/Widgets/SegmentedControl.hpp"
#include "TavroApp/Widgets/StatusDot.hpp"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace tavro {
namespace {

struct EditorTest : ::testing::Test {
    test::AppTestRig rig;
    DeviceProfile stored{.name = "Bench scale", .source = SourceKind::Serial{"/dev/tavro-no-such-port"}};
    DeviceProfile other{.name = "Caliper", .enabled = false, .source = SourceKind::Serial{"/dev/ttyS1"}};
    std::shared_ptr<AppModel> model;
    std::vector<std::optional<Uuid>> monitored;
    std::unique_ptr<DeviceEditorView> editor;

    void SetUp() override
    {
        rig.store({stored, other});
        model = rig.makeModel();
        model->start();
        open();
    }

    void open(int tab = 0)
    {
        editor = std::make_unique<DeviceEditorView>(
            *model, stored.id, [this](std::optional<Uuid> id) { monitored.push_back(id); }, *model->device(stored.id),
            tab, "");
    }

    QAbstractButton& apply() { return test::child<QAbstractButton>(*editor, "apply"); }
    QAbstractButton& discard() { return test::child<QAbstractButton>(*editor, "discard"); }
    QLineEdit& name() { return test::child<QLineEdit>(*editor, "deviceName"); }
    DeviceStatus& status() { return *model->engine().status(stored.id); }
    void pressCommandReturn()
    {
        ASSERT_TRUE(test::activate(*editor, name()));
        QTest::keyClick(&name(), Qt::Key_Return, Qt::ControlModifier);
    }
    bool buttonsEnabled() { return apply().isEnabled() && discard().isEnabled(); }
    bool buttonsDisabled() { return !apply().isEnabled() && !discard().isEnabled(); }
};

TEST_F(EditorTest, AFreshEditorHasNothingToApply)
{
    EXPECT_TRUE(buttonsDisabled());
    EXPECT_EQ(name().text(), "Bench scale");
    pressCommandReturn();
    EXPECT_EQ(model->device(stored.id), stored);
}

TEST_F(EditorTest, ANameTypedBackToTheStoredOneIsNoChange)
{
    test::typeInto(name(), "Lab scale");
    EXPECT_TRUE(buttonsEnabled());
    EXPECT_EQ(editor->draft().name, Text("Lab scale"));
    EXPECT_EQ(model->device(stored.id)->name, Text("Bench scale"));

    test::typeInto(name(), "Bench scale");
    EXPECT_TRUE(buttonsDisabled());
}

TEST_F(EditorTest, DiscardTakesBackEditsOnAnyTabAndKeepsTheTab)
{
    test::typeInto(name(), "Lab scale");
    test::child<SegmentedControl>(*editor, "parity").button(2)->click();
    auto& tabs = test::child<QTabWidget>(*editor, "tabs");
    tabs.setCurrentIndex(3);

    discard().click();
    EXPECT_EQ(editor->draft(), stored);
    EXPECT_EQ(name().text(), "Bench scale");
    EXPECT_EQ(test::child<SegmentedControl>(*editor, "parity").currentIndex(), 0);
    EXPECT_TRUE(buttonsDisabled());
    EXPECT_EQ(tabs.currentIndex(), 3);
}

TEST_F(EditorTest, CommandReturnAppliesTheWholeCopy)
{
    test::typeInto(name(), "Lab scale");
    test::child<SegmentedControl>(*editor, "stopBits").button(1)->click();
    pressCommandReturn();

    auto expected = stored;
    expected.name = "Lab scale";
    expected.serial.stopBits = 2;
    EXPECT_EQ(model->device(stored.id), expected);
    EXPECT_EQ(model->engine().config().devices.at(0), expected);
    EXPECT_TRUE(buttonsDisabled());
}

TEST_F(EditorTest, RefreshesOfPortsAndConfigurationLeaveTheCopyClean)
{
    model->engine().showPorts({SerialPortInfo{.path = "/dev/tavro-no-such-port", .vendorID = 0x0403}});
    model->engine().showPorts({});
    auto renamed = other;
    renamed.name = "Caliper 2";
    model->upsert(renamed);
    EXPECT_TRUE(buttonsDisabled());
    EXPECT_EQ(editor->draft(), stored);
}

TEST_F(EditorTest, ActiveSwitchesTheDeviceOnlyOnApply)
{
    auto& dot = test::child<StatusDotWidget>(*editor, "statusDot");
    EXPECT_NE(dot.state(), DotState::disabled);

    test::child<QAbstractButton>(*editor, "active").click();
    EXPECT_EQ(dot.state(), DotState::disabled) << "at once";
    EXPECT_TRUE(model->device(stored.id)->enabled);

    apply().click();
    EXPECT_FALSE(model->device(stored.id)->enabled);
    EXPECT_EQ(status().stateText(), "disconnected");
    EXPECT_EQ(test::child<QLabel>(*editor, "stateText").text(), "disconnected");
}

TEST_F(EditorTest, ADeviceSwitchedOffElsewhereMakesTheCopyDifferUntilAppliedOrDiscarded)
{
    auto off = stored;
    off.enabled = false;
    model->upsert(off);
    EXPECT_TRUE(buttonsEnabled());
    EXPECT_TRUE(editor->draft().enabled) << "the copy is not refreshed";

    apply().click();
    EXPECT_TRUE(model->device(stored.id)->enabled);

    model->upsert(off);
    discard().click();
    EXPECT_FALSE(editor->draft().enabled);
    EXPECT_FALSE(test::child<QAbstractButton>(*editor, "active").isChecked());
}

TEST_F(EditorTest, TheHeaderAndFooterShowTheRunningDevice)
{
    auto& reading = test::child<QLabel>(*editor, "lastReading");
    auto& error = test::child<QLabel>(*editor, "lastError");
    status().setLastError(std::nullopt);
    EXPECT_TRUE(reading.isHidden());
    EXPECT_TRUE(error.isHidden());

    status().setLastReading(Reading{.text = "12.5", .stable = false});
    EXPECT_EQ(reading.text(), "12.5");
    status().setLastReading(Reading{.text = "8.09", .unit = Text("g"), .stable = true});
    EXPECT_EQ(reading.text(), "8.09 g");
    EXPECT_FALSE(reading.isHidden());

    status().setLastError("Typing: not allowed");
    EXPECT_EQ(error.text(), "\u26A0\uFE0E Typing: not allowed");
    EXPECT_FALSE(error.isHidden());

    test::child<QAbstractButton>(*editor, "monitor").click();
    EXPECT_EQ(monitored, std::vector<std::optional<Uuid>>{stored.id});
}

TEST_F(EditorTest, WithoutAStatusTheFooterIsEmpty)
{
    model->remove(stored.id);
    EXPECT_EQ(test::child<QLabel>(*editor, "stateText").text(), "");
    EXPECT_TRUE(test::child<QLabel>(*editor, "lastError").isHidden());
    EXPECT_TRUE(buttonsEnabled()) << "a copy without a stored profile counts as changed";
    discard().click();
    EXPECT_EQ(editor->draft(), stored);
}

TEST_F(EditorTest, OpensOnTheTabItIsGiven)
{
    open(2);
    EXPECT_EQ(test::child<QTabWidget>(*editor, "tabs").currentWidget()->objectName(), "outputTab");
}

TEST_F(EditorTest, ALongNameShowsItsBeginningUntilItIsEdited)
{
    const std::string longName = "Precision balance in the weighing room, bench 3, left of the fume hood, top shelf";
    stored.name = longName;
    model->upsert(stored);
    open();
    auto& field = test::child<ElidingLineEdit>(*editor, "deviceName");
    editor->resize(640, 480);
    ASSERT_TRUE(test::activate(*editor, test::child<QWidget>(*editor, "active")));
    EXPECT_LT(field.width(), field.fontMetrics().horizontalAdvance(QString::fromStdString(longName)));
    EXPECT_TRUE(field.shownText().startsWith("Precision balance"));
    EXPECT_TRUE(field.shownText().endsWith(u'…'));
    EXPECT_EQ(test::toolTipOf(field).toStdString(), longName);

    // Edited, it is the whole name, as the field scrolls it to the cursor.
    field.setFocus();
    EXPECT_EQ(field.shownText().toStdString(), longName);
    QTest::keyClicks(&field, " 2");
    EXPECT_EQ(test::toolTipOf(field).toStdString(), longName + " 2");
}

TEST_F(EditorTest, TheWheelScrollsPastAPickerAndTurnsItOnlyOnceItHasTheFocus)
{
    open(2);
    editor->resize(760, 600);
    ASSERT_TRUE(test::activate(*editor, name()));
    auto& separator = test::child<QComboBox>(*editor, "typingSeparator");
    QScrollBar* scroll = test::child<QWidget>(*editor, "outputTab").findChild<QScrollArea*>()->verticalScrollBar();
    ASSERT_EQ(separator.currentIndex(), 0);

    // The pointer rests over the picker while the user scrolls the page down.
    test::turnWheel(*editor, separator.mapTo(editor.get(), separator.rect().center()), -15);
    EXPECT_EQ(separator.currentIndex(), 0);
    EXPECT_FALSE(separator.hasFocus());
    EXPECT_TRUE(buttonsDisabled());
    EXPECT_EQ(editor->draft(), stored);
    EXPECT_EQ(scroll->value(), scroll->maximum());

    separator.setFocus();
    test::turnWheel(*editor, separator.mapTo(editor.get(), separator.rect().center()), -1);
    EXPECT_EQ(separator.currentIndex(), 1);
    EXPECT_EQ(editor->draft().output.typing->decimalSeparator, DecimalOut::dot);
    EXPECT_TRUE(buttonsEnabled());
}

} // namespace
} // namespace tavro
