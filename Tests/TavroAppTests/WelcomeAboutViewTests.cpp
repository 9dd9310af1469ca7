#include "SettingsTestRig.hpp"

#include "Support/TempFolder.hpp"
#include "TavroApp/Settings/AboutView.hpp"
#include "TavroApp/Settings/WelcomeView.hpp"
#include "TavroApp/Widgets/FormPage.hpp"
#include "TavroApp/Widgets/TextStyle.hpp"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace tavro {
namespace {

int visibleSections(const QWidget& pane)
{
    int count = 0;
    for (const auto* section : pane.findChildren<FormSection*>()) {
        count += section->isHidden() ? 0 : 1;
    }
    return count;
}

TEST(WelcomeView, ShowsTheLoadErrorOnlyWhenTheConfigurationWasUnreadable)
{
    test::SettingsRig readable;
    const auto model = readable.makeModel();
    WelcomeView welcome(*model, readable.navigation);
    EXPECT_EQ(visibleSections(welcome), 3);
    EXPECT_EQ(test::child<QLabel>(welcome, "welcomeTitle").text(), "Welcome to qx Tavro");

    test::SettingsRig broken;
    test::writeText(broken.app.configFile, "{ not json");
    const auto brokenModel = broken.makeModel();
    ASSERT_TRUE(brokenModel->loadError().has_value());
    WelcomeView warned(*brokenModel, broken.navigation);
    EXPECT_EQ(visibleSections(warned), 4);
    const auto& line = test::child<QLabel>(warned, "loadError");
    EXPECT_EQ(line.text().toStdString(), *brokenModel->loadError());
    EXPECT_EQ(line.palette().color(QPalette::WindowText), TextStyle::color(TextStyle::Tone::error));
}

TEST(WelcomeView, ButtonsAskForTheSheetAndThePermissionsPane)
{
    test::SettingsRig rig;
    const auto model = rig.makeModel();
    rig.navigation.setSelection(Pane::welcome());
    WelcomeView welcome(*model, rig.navigation);

    test::child<QPushButton>(welcome, "welcomeAddDeviceButton").click();
    EXPECT_TRUE(rig.navigation.showAddDevice());
    EXPECT_EQ(rig.navigation.selection(), Pane::welcome());
    test::child<QPushButton>(welcome, "welcomePermissionsButton").click();
    EXPECT_EQ(rig.navigation.selection(), Pane::permissions());
}

TEST(AboutView, ShowsNameVersionAndTemplateCount)
{
    test::SettingsRig rig;
    const auto model = rig.makeModel();
    AboutView about(*model);
    EXPECT_EQ(test::child<QLabel>(about, "aboutName").text(), "qx Tavro");
    EXPECT_TRUE(test::child<QLabel>(about, "aboutVersion").text().startsWith("Version 0."));
    EXPECT_EQ(test::child<QLabel>(about, "aboutTemplates").text(),
              QString::number(model->templates().size()) + " device templates built in");

    EXPECT_EQ(AboutView::versionLine(std::nullopt, std::nullopt), "Version – (–)");
    EXPECT_EQ(AboutView::versionLine("1.2.0", "57"), "Version 1.2.0 (57)");
}

} // namespace
} // namespace tavro
