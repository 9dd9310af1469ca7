#include "SettingsTestRig.hpp"

#include "Support/TempFolder.hpp"
#include "TavroApp/Settings/GeneralView.hpp"
#include "TavroAppModel/AppLog.hpp"
#include "TavroConfig/ConfigStore.hpp"
#include "TavroOutput/CSVLogger.hpp"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cerrno>

namespace tavro {
namespace {

// A login item whose registration the desktop refuses.
class RefusingLoginItem final : public LoginItem {
public:
    bool isEnabled() override { return false; }
    void registerItem() override { throw LoginItemError("Could not write {path}", "/autostart/qx.desktop", EACCES); }
    void unregisterItem() override {}
};

class GeneralViewTest : public ::testing::Test {
protected:
    QCheckBox& box(const char* name) { return test::child<QCheckBox>(*pane, name); }
    const QLabel& saveError() { return test::child<QLabel>(*pane, "saveError"); }

    test::SettingsRig rig;
    std::shared_ptr<AppModel> model = rig.makeModel();
    std::unique_ptr<GeneralView> pane = std::make_unique<GeneralView>(*model);
};

TEST_F(GeneralViewTest, SwitchesCommitOneFieldAndFollowTheConfiguration)
{
    pane->show();
    EXPECT_TRUE(box("showValueInMenuBar").isChecked());
    EXPECT_FALSE(box("pauseTyping").isChecked());

    box("pauseTyping").click();
    EXPECT_TRUE(model->config().general.typingPaused);
    EXPECT_TRUE(ConfigStore(rig.app.configFile).load().config.general.typingPaused);
    box("showValueInMenuBar").click();
    EXPECT_FALSE(model->config().general.showValueInMenuBar);
    EXPECT_TRUE(model->config().general.typingPaused);

    // A change made elsewhere (the tray's "Pause Typing") shows here.
    AppConfig config = model->config();
    config.general.typingPaused = false;
    model->commit(config);
    EXPECT_FALSE(box("pauseTyping").isChecked());
}

TEST_F(GeneralViewTest, LaunchAtLoginShowsTheLoginItemAsItIs)
{
    pane->show();
    box("launchAtLogin").click();
    EXPECT_TRUE(rig.app.loginItem.enabled);
    EXPECT_TRUE(box("launchAtLogin").isChecked());

    // The desktop turns it off behind our back; the next drawing shows that.
    rig.app.loginItem.enabled = false;
    model->setSaveError("Save failed: disk full");
    EXPECT_FALSE(box("launchAtLogin").isChecked());
}

TEST(GeneralView, AFailedLoginItemChangeFallsBackToTheLoginItemsState)
{
    test::SettingsRig rig;
    RefusingLoginItem refusing;
    const auto model = AppModel::create(rig.app.platform(), {.hotKeys = rig.app.hotKeys, .loginItem = refusing},
                                        {.configURL = rig.app.configFile, .sinks = Engine::Sinks{}});
    GeneralView pane(*model);
    pane.show();
    auto& launch = test::child<QCheckBox>(pane, "launchAtLogin");

    // The second time the stored flag and the error text stay as they are, so nothing
    // notifies: the box must still read the login item again.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        launch.click();
        EXPECT_FALSE(launch.isChecked());
        ASSERT_TRUE(model->saveError().has_value());
        EXPECT_TRUE(model->saveError()->starts_with("Login item: ")) << *model->saveError();
        EXPECT_EQ(test::child<QLabel>(pane, "saveError").text().toStdString(), *model->saveError());
    }
}

TEST_F(GeneralViewTest, SaveErrorLineComesAndGoes)
{
    pane->show();
    EXPECT_FALSE(test::child<FormSection>(*pane, "saveErrorSection").isVisible());

    // A configuration file that cannot be written: its folder is a file.
    test::writeText(rig.app.folder / "blocked", "");
    ConfigStore blocked(rig.app.folder / "blocked" / "config.json");
    const auto failing = AppModel::create(rig.app.platform(), rig.app.services(),
                                          {.configURL = blocked.url(), .sinks = Engine::Sinks{}});
    GeneralView failingPane(*failing);
    failingPane.show();
    test::child<QCheckBox>(failingPane, "pauseTyping").click();
    EXPECT_TRUE(test::child<QCheckBox>(failingPane, "pauseTyping").isChecked());
    const auto& line = test::child<QLabel>(failingPane, "saveError");
    EXPECT_TRUE(line.isVisible());
    EXPECT_TRUE(line.text().startsWith("Save failed: ")) << line.text().toStdString();

    model->setSaveError("Import: not a profile file");
    EXPECT_TRUE(saveError().isVisible());
    EXPECT_EQ(saveError().text(), "Import: not a profile file");
    box("pauseTyping").click(); // a successful save clears it
    EXPECT_FALSE(test::child<FormSection>(*pane, "saveErrorSection").isVisible());
}

TEST_F(GeneralViewTest, FileButtonsRevealAndOpenTheApplicationsFiles)
{
    const auto csvFolder = CSVLogger::defaultFolder(rig.folders);
    ASSERT_FALSE(std::filesystem::exists(csvFolder));
    test::child<QPushButton>(*pane, "openCSVFolderButton").click();
    EXPECT_TRUE(std::filesystem::is_directory(csvFolder));
    test::child<QPushButton>(*pane, "showConfigurationButton").click();
    test::child<QPushButton>(*pane, "openAppLogButton").click();

    EXPECT_EQ(rig.dialogs.revealed, std::vector{rig.app.configFile});
    EXPECT_EQ(rig.dialogs.opened, (std::vector{csvFolder, AppLog::url()}));
    EXPECT_TRUE(test::child<QLabel>(*pane, "openFailure").isHidden());
}

// A desktop without a file manager or an application for the file: the pane names what
// could not be shown or opened, so that the user can open it by hand.
TEST_F(GeneralViewTest, WhatTheDesktopCannotOpenIsNamed)
{
    rig.app.store({});
    pane->show();
    const auto& failure = test::child<QLabel>(*pane, "openFailure");
    const struct {
        const char* button;
        std::filesystem::path path;
        const char* message;
    } cases[] = {
        {"showConfigurationButton", rig.app.configFile, "No file manager could show "},
        {"openCSVFolderButton", CSVLogger::defaultFolder(rig.folders), "No application could open "},
        {"openAppLogButton", AppLog::url(), "No application could open "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        rig.dialogs.desktopFails = true;
        test::child<QPushButton>(*pane, c.button).click();
        EXPECT_TRUE(failure.isVisible());
        EXPECT_EQ(failure.text().toStdString(), c.message + c.path.string());

        rig.dialogs.desktopFails = false;
        test::child<QPushButton>(*pane, c.button).click();
        EXPECT_FALSE(failure.isVisible());
    }

    // Of a file that is not there, nothing is said.
    std::filesystem::remove(rig.app.configFile);
    rig.dialogs.desktopFails = true;
    test::child<QPushButton>(*pane, "showConfigurationButton").click();
    EXPECT_FALSE(failure.isVisible());
}

} // namespace
} // namespace tavro
