#include "EditorTestSupport.hpp"

#include "TavroApp/Editor/HotKeyField.hpp"
#include "TavroApp/Editor/TriggerTab.hpp"

#include <QAbstractButton>
#include <QLabel>
#include <QShortcut>
#include <QTabWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace tavro {
namespace {

using test::child;

const HotKeySpec controlOptionR{.keyCode = 15, .carbonModifiers = 6144, .display = "⌃⌥R"};

// The commands tab of a device with one shortcut, beside another tab, with a text field
// and the editor's Ctrl+Return in the same window.
class HotKeyFieldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(typing);
        layout->addWidget(tabs);
        tabs->addTab(new TriggerTab(draft), "Commands");
        tabs->addTab(new QWidget, "Other");
        QObject::connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), &window), &QShortcut::activated,
                         [this] { ++applied; });
        test::showActive(window);
        field = &child<HotKeyField>(window, "hotKey");
    }

    QString shown() { return child<QLabel>(*field, "hotKeyText").text(); }
    QAbstractButton* button(const char* name) { return &child<QAbstractButton>(*field, name); }
    std::optional<HotKeySpec> stored() { return draft.draft().triggers[0].hotKey; }

    DraftHolder draft{DeviceProfile{.name = "Scale",
                                    .source = SourceKind::Serial{},
                                    .triggers = {Trigger{.name = "Print", .hotKey = controlOptionR}}}};
    QWidget window;
    QLineEdit* typing = new QLineEdit;
    QTabWidget* tabs = new QTabWidget;
    HotKeyField* field = nullptr;
    int applied = 0;
};

TEST_F(HotKeyFieldTest, RecordCancelAndDelete)
{
    EXPECT_EQ(shown(), "⌃⌥R");
    EXPECT_EQ(button("hotKeyRecord")->text(), "Record");
    EXPECT_TRUE(button("hotKeyDelete")->isVisible());

    button("hotKeyRecord")->click();
    EXPECT_TRUE(field->isRecording());
    EXPECT_EQ(shown(), "Press key combination…");
    EXPECT_EQ(button("hotKeyRecord")->text(), "Cancel");

    button("hotKeyDelete")->click(); // leaves the recording running
    EXPECT_EQ(stored(), std::nullopt);
    EXPECT_TRUE(field->isRecording());
    EXPECT_FALSE(button("hotKeyDelete")->isVisible());

    button("hotKeyRecord")->click();
    EXPECT_FALSE(field->isRecording());
    EXPECT_EQ(shown(), "none (shortcut)");
    EXPECT_EQ(button("hotKeyRecord")->text(), "Record");
}

// Keys without an X keycode are never a shortcut (the offscreen platform gives none), so
// these show what recording takes away from the window; Xvfb tests show what it records.
TEST_F(HotKeyFieldTest, RecordingTakesEveryKeyFromTheWindowUntilEscape)
{
    typing->setFocus();
    QTest::keyClick(typing, Qt::Key_Return, Qt::ControlModifier);
    ASSERT_EQ(applied, 1); // the window's own shortcut, while nothing records

    field->start();
    QTest::keyClick(typing, Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClicks(typing, "ab");
    QTest::keyClick(typing, Qt::Key_Control);
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(typing->text(), "");
    EXPECT_TRUE(field->isRecording());

    QTest::keyClick(typing, Qt::Key_Escape, Qt::ControlModifier);
    EXPECT_FALSE(field->isRecording());
    EXPECT_EQ(stored(), controlOptionR);
    QTest::keyClicks(typing, "ab");
    EXPECT_EQ(typing->text(), "ab");
}

TEST_F(HotKeyFieldTest, LeavingTheTabOrRemovingTheCommandEndsRecording)
{
    field->start();
    tabs->setCurrentIndex(1);
    EXPECT_FALSE(field->isRecording());

    tabs->setCurrentIndex(0);
    field->start();
    draft.edit([](DeviceProfile& profile) { profile.triggers.clear(); });
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    typing->setFocus();
    QTest::keyClicks(typing, "ab");
    EXPECT_EQ(typing->text(), "ab");
}

} // namespace
} // namespace tavro
