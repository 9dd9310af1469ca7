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
    std::unique_ptr<PermissionsView> pane = std::make_unique<PermissionsView>(*model);
};

TEST_F(PermissionsViewTest, FollowsThePermissionEverySecondWhileShown)
{
    rig.keyboard.allowed = true;
    pane->show();
    // From the first drawing, before any tick.
    EXPECT_EQ(status(), "Granted");

    rig.keyboard.allowed = false;
    rig.app.loop.advance(999ms);
    EXPECT_EQ(status(), "Granted");
    rig.app.loop.advance(1ms);
    EXPECT_EQ(status(), "Not Granted");
    rig.keyboard.allowed = true;
    rig.app.loop.advance(1s);
    EXPECT_EQ(status(), "Granted");

    // Hidden, nobody asks; shown again, it starts from the state of that moment.
    pane->hide();
    rig.keyboard.allowed = false;
    const int asked = rig.keyboard.asked;
    rig.app.loop.advance(5s);
    EXPECT_EQ(rig.keyboard.asked, asked);
    pane->show();
    EXPECT_EQ(status(), "Not Granted");
}

TEST_F(PermissionsViewTest, RequestReadsThePermissionAgain)
{
    pane->show();
    EXPECT_EQ(status(), "Not Granted");
    rig.keyboard.allowed = true;
    test::child<QPushButton>(*pane, "requestPermissionButton").click();
    EXPECT_EQ(status(), "Granted");
}

TEST_F(PermissionsViewTest, OffersNoButtonThatHasNothingToOpenHere)
{
    QStringList buttons;
    for (const auto* button : pane->findChildren<QPushButton*>()) {
        buttons << button->text();
    }
    EXPECT_EQ(buttons, QStringList{"Request Permission"});
    EXPECT_FALSE(test::child<QLabel>(*pane, "accessibilityNote").text().isEmpty());
    EXPECT_FALSE(test::child<QLabel>(*pane, "automationNote").text().isEmpty());
}

TEST_F(PermissionsViewTest, NamesTheApplicationAndListsHotKeyConflicts)
{
    EXPECT_EQ(test::child<QLabel>(*pane, "automationNote").text().count("qx Tavro"), 2);
    EXPECT_EQ(visibleSections(), 2);

    // This rig's hot-key centre has no desktop behind it, so every hot key is refused.
    model->upsert(DeviceProfile{
        .name = "Scale",
        .source = SourceKind::TCP{.host = "127.0.0.1", .port = 9},
        .triggers = {Trigger{.id = Uuid::random(),
                             .name = "Print",
                             .hotKey = HotKeySpec{.keyCode = 96, .carbonModifiers = 4096, .display = "⌃F5"}}}});
    ASSERT_EQ(model->hotKeyConflicts().size(), 1u);
    EXPECT_EQ(visibleSections(), 3);
    const auto& section = test::child<FormSection>(*pane, "conflictsSection");
    const auto lines = section.findChildren<QLabel*>();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0]->text().toStdString(), model->hotKeyConflicts()[0]);
    EXPECT_EQ(lines[0]->palette().color(QPalette::WindowText), TextStyle::color(TextStyle::Tone::warning));

    model->remove(model->config().devices.front().id);
    EXPECT_EQ(visibleSections(), 2);
}

} // namespace
} // namespace tavro
