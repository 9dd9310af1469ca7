/*
 * Checks the pane that tells whether the app may type and which hot keys were refused. The rig's
 * keyboard supplies the permission and counts how often it is asked, and the app's loop runs on a
 * clock that the tests advance by hand. The pane asks when it is shown, once a second while it
 * stays visible, and when its button is pressed; the conflicts come from the model.
 */
#include "SettingsTestRig.hpp"

#include "TavroApp/Settings/PermissionsView.hpp"
#include "TavroApp/Widgets/FormPage.hpp"
#include "TavroApp/Widgets/TextStyle.hpp"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace tavro {
namespace {

using namespace std::chrono_literals;

class PermissionsViewTest : public ::testing::Test {
protected:
    QString status() const { return test::child<QLabel>(*pane, "permissionStatus").text(); }
    // Counts the sections that are not hidden themselves. Asking for visibility instead would give
    // 0 in the tests that never show the pane.
    int visibleSections() const
    {
        int count = 0;
        for (const auto* section : pane->findChildren<FormSection*>()) {
            count += section->isHidden() ? 0 : 1;
        }
        return count;
    }

    test::SettingsRig rig;
    std::shared_ptr<AppModel> model = rig.makeModel();
    // Refers to the model, so it comes last here and is destroyed first.
    std::unique_ptr<PermissionsView> pane = std::make_unique<PermissionsView>(*model);
};

// Moves the clock to just before and exactly onto the tick: after 999 ms the old state still
// shows, one more millisecond brings the new one.
TEST_F(PermissionsViewTest, FollowsThePermissionEverySecondWhileShown)
{
    rig.keyboard.allowed = true;
    pane->show();
    // From the first drawing, before any tick.
    EXPECT_EQ(status(), "Available");

    rig.keyboard.allowed = false;
    rig.app.loop.advance(999ms);
    EXPECT_EQ(status(), "Available");
    rig.app.loop.advance(1ms);
    EXPECT_EQ(status(), "Not Available");
    rig.keyboard.allowed = true;
    rig.app.loop.advance(1s);
    EXPECT_EQ(status(), "Available");

    // Hidden, nobody asks; shown again, it starts from the state of that moment.
    pane->hide();
    rig.keyboard.allowed = false;
    // Noted after hiding, so that any question asked in the next five seconds would change the
    // count.
    const int asked = rig.keyboard.asked;
    rig.app.loop.advance(5s);
    EXPECT_EQ(rig.keyboard.asked, asked);
    pane->show();
    EXPECT_EQ(status(), "Not Available");
}

// The clock does not move here, so the new state can come from the button alone.
TEST_F(PermissionsViewTest, CheckAgainShowsTheStateOfThatMoment)
{
    pane->show();
    EXPECT_EQ(status(), "Not Available");
    rig.keyboard.allowed = true;
    test::child<QPushButton>(*pane, "checkAgainButton").click();
    EXPECT_EQ(status(), "Available");
}

// Nothing is granted on Linux and there are no privacy settings to open: the pane says
// what typing and the spreadsheet output need here, and offers only to check again.
TEST_F(PermissionsViewTest, ExplainsWhatHoldsOnLinux)
{
    QStringList buttons;
    for (const auto* button : pane->findChildren<QPushButton*>()) {
        buttons << button->text();
    }
    EXPECT_EQ(buttons, QStringList{"Check Again"});
    const QString typing = test::child<QLabel>(*pane, "typingNote").text();
    const QString spreadsheet = test::child<QLabel>(*pane, "spreadsheetNote").text();
    EXPECT_TRUE(typing.contains("XTEST") && typing.contains("XWayland")) << typing.toStdString();
    EXPECT_TRUE(spreadsheet.contains("osascript")) << spreadsheet.toStdString();
    for (const QString& note : {typing, spreadsheet}) {
        EXPECT_FALSE(note.contains("macOS") || note.contains("System Settings") || note.contains("Privacy"))
            << note.toStdString();
    }
}

// The section for conflicts is there from the start but hidden, and comes and goes with the
// model's list: two sections, three with a conflict, two again.
TEST_F(PermissionsViewTest, NamesTheApplicationAndListsHotKeyConflicts)
{
    EXPECT_EQ(test::child<QLabel>(*pane, "spreadsheetNote").text().count("qx Tavro"), 2);
    EXPECT_EQ(visibleSections(), 2);

    // This rig's hot-key centre has no desktop behind it, so every hot key is refused.
    model->upsert(DeviceProfile{
        .name = "Scale",
        .source = SourceKind::TCP{.host = "127.0.0.1", .port = 9},
        .triggers = {Trigger{.id = Uuid::random(),
                             .name = "Print",
                             .hotKey = HotKeySpec{.keyCode = 96, .carbonModifiers = 4096, .display = "⌃F5"}}}});
    // Stops here when there is no conflict, as the text of the first one is read below.
    ASSERT_EQ(model->hotKeyConflicts().size(), 1u);
    EXPECT_EQ(visibleSections(), 3);
    const auto& section = test::child<FormSection>(*pane, "conflictsSection");
    const auto lines = section.findChildren<QLabel*>();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0]->text().toStdString(), model->hotKeyConflicts()[0]);
    EXPECT_EQ(lines[0]->palette().color(QPalette::WindowText), TextStyle::color(TextStyle::Tone::warning));

    // Removing the device takes its hot key and the conflict with it, and the pane follows without
    // being opened again.
    model->remove(model->config().devices.front().id);
    EXPECT_EQ(visibleSections(), 2);
}

} // namespace
} // namespace tavro
