#include "SettingsTestRig.hpp"

#include "Support/TempFolder.hpp"
#include "TavroApp/Editor/DeviceEditorView.hpp"
#include "TavroApp/Settings/SettingsSidebar.hpp"
#include "TavroApp/Settings/SettingsView.hpp"
#include "TavroConfig/ConfigStore.hpp"

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace tavro {
namespace {

// Disabled, so that no session starts.
DeviceProfile device(const std::string& name)
{
    return DeviceProfile{.name = name, .enabled = false, .source = SourceKind::Serial{.path = "/dev/null-" + name}};
}

class SettingsViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        rig.app.store({scale, caliper});
        model = rig.makeModel();
        view = std::make_unique<SettingsView>(*model, rig.navigation, [this](std::optional<Uuid> id) {
            monitorRequests.push_back(id);
        });
        view->resize(980, 660);
        view->show();
        test::settle();
    }

    QTreeWidget& list() { return test::child<QTreeWidget>(*view, "sidebar"); }
    QTreeWidgetItem* row(const Pane& pane)
    {
        const QString key = SettingsSidebar::paneKey(pane);
        for (int index = 0; index < list().topLevelItemCount(); ++index) {
            if (list().topLevelItem(index)->data(0, SettingsSidebar::paneRole).toString() == key) {
                return list().topLevelItem(index);
            }
        }
        return nullptr;
    }
    QStringList rowTexts()
    {
        QStringList texts;
        for (int index = 0; index < list().topLevelItemCount(); ++index) {
            texts << list().topLevelItem(index)->text(0);
        }
        return texts;
    }
    void click(QTreeWidgetItem* item)
    {
        QTest::mouseClick(list().viewport(), Qt::LeftButton, {}, list().visualItemRect(item).center());
        test::settle();
    }
    QString detail() { return test::child<QStackedWidget>(*view, "detail").currentWidget()->objectName(); }
    DeviceEditorView* editor()
    {
        // The editor has no meta-object of its own: find it by name.
        return dynamic_cast<DeviceEditorView*>(view->findChild<QWidget*>("deviceEditor"));
    }
    // Opens the device row's context menu and chooses the item.
    void choose(const Uuid& id, const char* action)
    {
        Q_EMIT list().customContextMenuRequested(list().visualItemRect(row(Pane::device(id))).center());
        auto& chosen = test::child<QAction>(*view, action);
        chosen.trigger();
        if (auto* menu = view->findChild<QMenu*>()) {
            menu->hide();
        }
        test::settle();
    }

    test::SettingsRig rig;
    DeviceProfile scale = device("Scale");
    DeviceProfile caliper = device("Caliper");
    std::shared_ptr<AppModel> model;
    std::unique_ptr<SettingsView> view;
    std::vector<std::optional<Uuid>> monitorRequests;
};

TEST_F(SettingsViewTest, SidebarListsTheDevicesThenTheFourPanes)
{
    EXPECT_EQ(rowTexts(), (QStringList{"Devices", "Scale", "Caliper", "App", "Getting Started", "Permissions",
                                       "General", "About"}));
    EXPECT_FALSE(list().topLevelItem(0)->flags().testFlag(Qt::ItemIsSelectable));
    EXPECT_EQ(row(Pane::device(scale.id))->data(0, SettingsSidebar::dotRole).toInt(),
              static_cast<int>(DotState::disabled));

    model->remove(scale.id);
    model->remove(caliper.id);
    EXPECT_EQ(rowTexts(), (QStringList{"Devices", "App", "Getting Started", "Permissions", "General", "About"}));
    EXPECT_TRUE(test::child<QToolButton>(*view, "addDeviceButton").isVisible());
    EXPECT_TRUE(test::child<QToolButton>(*view, "importDevicesButton").isVisible());
    EXPECT_GE(view->minimumWidth(), 860);
    EXPECT_GE(view->minimumHeight(), 560);
}

TEST_F(SettingsViewTest, SelectionFollowsTheNavigationBothWays)
{
    // The navigation starts on Permissions.
    EXPECT_EQ(list().currentItem(), row(Pane::permissions()));
    EXPECT_EQ(detail(), "permissionsPane");

    const struct {
        Pane pane;
        const char* detail;
    } panes[] = {
        {Pane::welcome(), "welcomePane"},
        {Pane::general(), "generalPane"},
        {Pane::about(), "aboutPane"},
        {Pane::device(scale.id), "deviceEditor"},
        {Pane::permissions(), "permissionsPane"},
    };
    for (const auto& [pane, shown] : panes) {
        SCOPED_TRACE(shown);
        click(row(pane));
        EXPECT_EQ(rig.navigation.selection(), pane);
        EXPECT_EQ(detail(), shown);
    }

    rig.navigation.setSelection(Pane::about());
    EXPECT_EQ(list().selectedItems(), QList{row(Pane::about())});
    EXPECT_EQ(detail(), "aboutPane");

    // A header takes no click.
    click(list().topLevelItem(0));
    EXPECT_EQ(rig.navigation.selection(), Pane::about());

    // None highlights nothing and shows Permissions.
    rig.navigation.setSelection(std::nullopt);
    EXPECT_TRUE(list().selectedItems().isEmpty());
    EXPECT_EQ(detail(), "permissionsPane");
}

TEST_F(SettingsViewTest, EditorLivesAsLongAsItsDeviceIsSelectedAndConfigured)
{
    rig.navigation.setInitialTestLine("ST,GS,+1.5 kg");
    click(row(Pane::device(scale.id)));
    DeviceEditorView* first = editor();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->deviceID(), scale.id);
    EXPECT_EQ(first->parentWidget(), &test::child<QStackedWidget>(*view, "detail"));

    // Renaming keeps the row and the editor.
    QTreeWidgetItem* scaleRow = row(Pane::device(scale.id));
    auto renamed = scale;
    renamed.name = "Bench Scale";
    model->upsert(renamed);
    test::settle();
    EXPECT_EQ(row(Pane::device(scale.id)), scaleRow);
    EXPECT_EQ(scaleRow->text(0), "Bench Scale");
    EXPECT_TRUE(scaleRow->isSelected());
    EXPECT_EQ(editor(), first);

    // Another device: a new editor, the old one gone.
    click(row(Pane::device(caliper.id)));
    ASSERT_NE(editor(), nullptr);
    EXPECT_EQ(editor()->deviceID(), caliper.id);
    EXPECT_EQ(view->findChildren<QWidget*>("deviceEditor").size(), 1);

    // Removed elsewhere while selected: "Device not found"; back again: a new editor.
    model->remove(caliper.id);
    test::settle();
    EXPECT_EQ(detail(), "deviceNotFound");
    EXPECT_EQ(test::child<QLabel>(*view, "deviceNotFound").text(), "Device not found");
    EXPECT_EQ(editor(), nullptr);
    model->upsert(caliper);
    test::settle();
    ASSERT_NE(editor(), nullptr);
    EXPECT_EQ(detail(), "deviceEditor");
}

TEST_F(SettingsViewTest, ContextMenuDuplicatesAndDeletes)
{
    click(row(Pane::device(scale.id)));
    choose(scale.id, "duplicateAction");
    ASSERT_EQ(model->config().devices.size(), 3u);
    const DeviceProfile& copy = model->config().devices.back();
    EXPECT_EQ(copy.name.str(), "Scale (copy)");
    EXPECT_EQ(rig.navigation.selection(), Pane::device(copy.id));
    EXPECT_TRUE(row(Pane::device(copy.id))->isSelected());
    EXPECT_EQ(editor()->deviceID(), copy.id);

    // Deleting a device that is not selected still goes to Permissions.
    rig.navigation.setSelection(Pane::general());
    choose(caliper.id, "deleteAction");
    EXPECT_EQ(model->device(caliper.id), std::nullopt);
    EXPECT_EQ(row(Pane::device(caliper.id)), nullptr);
    EXPECT_EQ(rig.navigation.selection(), Pane::permissions());
    EXPECT_EQ(detail(), "permissionsPane");
}

TEST_F(SettingsViewTest, RightClickOpensTheRowsMenuAndLeavesTheSelection)
{
    click(row(Pane::device(scale.id)));
    DeviceEditorView* scaleEditor = editor();
    ASSERT_NE(scaleEditor, nullptr);
    test::typeInto(test::child<QLineEdit>(*scaleEditor, "deviceName"), "Bench Scale");
    ASSERT_TRUE(scaleEditor->dirty());

    // A real right button on the caliper's row, through the window as the desktop sends it.
    const auto rightClick = [this](const Uuid& id) {
        const QPoint point = list().viewport()->mapTo(view.get(), list().visualItemRect(row(Pane::device(id))).center());
        QTest::mousePress(view->windowHandle(), Qt::RightButton, {}, point);
        QTest::mouseRelease(view->windowHandle(), Qt::RightButton, {}, point);
        test::settle();
    };
    rightClick(caliper.id);
    auto* menu = view->findChild<QMenu*>();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(rig.navigation.selection(), Pane::device(scale.id));
    EXPECT_TRUE(row(Pane::device(scale.id))->isSelected());
    EXPECT_FALSE(row(Pane::device(caliper.id))->isSelected());
    EXPECT_EQ(editor(), scaleEditor);
    EXPECT_EQ(scaleEditor->draft().name.str(), "Bench Scale");

    // Escape closes the menu and changes nothing.
    QTest::keyClick(menu, Qt::Key_Escape);
    test::settle();
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(rig.navigation.selection(), Pane::device(scale.id));
    EXPECT_EQ(list().selectedItems(), QList{row(Pane::device(scale.id))});
    EXPECT_EQ(editor(), scaleEditor);
    EXPECT_TRUE(scaleEditor->dirty());

    // The menu acts on the row that was clicked.
    rig.dialogs.saveAnswer.reset();
    rightClick(caliper.id);
    test::child<QAction>(*view, "exportAction").trigger();
    menu->hide();
    EXPECT_EQ(rig.dialogs.proposedName, "Caliper.qxtavro");
    EXPECT_EQ(editor(), scaleEditor);
    EXPECT_EQ(scaleEditor->draft().name.str(), "Bench Scale");
}

TEST_F(SettingsViewTest, ExportWritesTheDeviceUnderItsCleanedName)
{
    auto oddlyNamed = scale;
    oddlyNamed.name = "Lab/2: Scale";
    model->upsert(oddlyNamed);
    const auto file = rig.app.folder / "export.qxtavro";
    test::writeText(file, "an older export that is longer than the new one will be, by quite some margin");
    rig.dialogs.saveAnswer = file;
    choose(scale.id, "exportAction");

    EXPECT_EQ(rig.dialogs.proposedName, "Lab_2_ Scale.qxtavro");
    EXPECT_TRUE(rig.dialogs.saveFilter.contains("*.qxtavro"));
    const std::string written = test::readText(file);
    const auto profiles = ConfigStore::importProfiles(Bytes(written.begin(), written.end()));
    ASSERT_EQ(profiles.size(), 1u);
    EXPECT_EQ(profiles[0].name.str(), "Lab/2: Scale");
    // Replaced as a whole, with nothing left beside it.
    EXPECT_EQ(test::namesIn(rig.app.folder.path()), (std::vector<std::string>{"config.json", "export.qxtavro"}));
    EXPECT_EQ(model->saveError(), std::nullopt);
    EXPECT_EQ(rig.navigation.selection(), Pane::permissions());

    // Cancelling writes nothing.
    rig.dialogs.saveAnswer.reset();
    std::filesystem::remove(file);
    choose(scale.id, "exportAction");
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(SettingsViewTest, FailedExportIsShownOnTheGeneralPane)
{
    rig.dialogs.saveAnswer = rig.app.folder / "no such folder" / "Scale.qxtavro";
    choose(scale.id, "exportAction");
    ASSERT_TRUE(model->saveError().has_value());
    EXPECT_TRUE(model->saveError()->starts_with("Export: ")) << *model->saveError();
    EXPECT_NE(model->saveError()->find("no such folder"), std::string::npos) << *model->saveError();

    rig.navigation.setSelection(Pane::general());
    const auto& line = test::child<QLabel>(*view, "saveError");
    EXPECT_TRUE(line.isVisible());
    EXPECT_EQ(line.text().toStdString(), *model->saveError());
}

TEST_F(SettingsViewTest, ImportAppendsDisabledProfilesOrShowsWhyNot)
{
    const auto file = rig.app.folder / "import.qxtavro";
    auto enabled = device("Imported");
    enabled.enabled = true;
    const Bytes bytes = ConfigStore::exportProfiles({enabled});
    test::writeText(file, std::string(bytes.begin(), bytes.end()));
    rig.dialogs.openAnswer = file;
    rig.navigation.setSelection(Pane::about());
    test::child<QToolButton>(*view, "importDevicesButton").click();

    EXPECT_TRUE(rig.dialogs.openFilter.contains("*.qxtavro") && rig.dialogs.openFilter.contains("*.json"));
    ASSERT_EQ(model->config().devices.size(), 3u);
    const DeviceProfile& imported = model->config().devices.back();
    EXPECT_EQ(imported.name.str(), "Imported");
    EXPECT_FALSE(imported.enabled);
    EXPECT_NE(imported.id, enabled.id);
    EXPECT_NE(row(Pane::device(imported.id)), nullptr);
    EXPECT_EQ(rig.navigation.selection(), Pane::about());

    test::writeText(file, "{\"devices\": 42}");
    test::child<QToolButton>(*view, "importDevicesButton").click();
    EXPECT_EQ(model->config().devices.size(), 3u);
    ASSERT_TRUE(model->saveError().has_value());
    EXPECT_TRUE(model->saveError()->starts_with("Import: ")) << *model->saveError();
    rig.navigation.setSelection(Pane::general());
    EXPECT_EQ(test::child<QLabel>(*view, "saveError").text().toStdString(), *model->saveError());
}

TEST_F(SettingsViewTest, AddDeviceSheetIsOpenWhileTheNavigationAsks)
{
    test::child<QToolButton>(*view, "addDeviceButton").click();
    EXPECT_TRUE(rig.navigation.showAddDevice());
    auto* sheet = view->findChild<QDialog*>("addDeviceSheet");
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);

    // Closing the sheet resets the navigation; asking again opens a fresh one.
    sheet->reject();
    test::settle();
    EXPECT_FALSE(rig.navigation.showAddDevice());
    EXPECT_EQ(view->findChild<QDialog*>("addDeviceSheet"), nullptr);

    rig.navigation.setShowAddDevice(true);
    ASSERT_NE(view->findChild<QDialog*>("addDeviceSheet"), nullptr);
    rig.navigation.setShowAddDevice(false);
    test::settle();
    EXPECT_EQ(view->findChild<QDialog*>("addDeviceSheet"), nullptr);
}

TEST_F(SettingsViewTest, DotsFollowTheDeviceStatus)
{
    auto enabled = scale;
    enabled.enabled = true;
    model->upsert(enabled);
    // The engine made the status just now; the sidebar takes it up on its next turn.
    test::settle();
    const auto status = model->engine().status(scale.id);
    ASSERT_NE(status, nullptr);
    const auto dot = [&] { return row(Pane::device(scale.id))->data(0, SettingsSidebar::dotRole).toInt(); };

    status->setLastError(std::nullopt);
    status->setState(SourceState::Connected{});
    EXPECT_EQ(dot(), static_cast<int>(DotState::connected));
    const qint64 connectedPicture = row(Pane::device(scale.id))->icon(0).cacheKey();
    status->setLastError("CSV: disk full");
    EXPECT_EQ(dot(), static_cast<int>(DotState::connectedWithError));
    // A colour shown before comes back as the same picture: a new one for every change
    // would pile up in Qt's pixmap cache while the window is open.
    status->setLastError(std::nullopt);
    EXPECT_EQ(row(Pane::device(scale.id))->icon(0).cacheKey(), connectedPicture);
    status->setLastError("CSV: disk full");
    status->setState(SourceState::Failed{"gone"});
    EXPECT_EQ(dot(), static_cast<int>(DotState::failed));

    // Removed and added back, the device has a new status, which the dot follows.
    model->remove(scale.id);
    model->upsert(enabled);
    test::settle();
    const auto renewed = model->engine().status(scale.id);
    ASSERT_NE(renewed, status);
    renewed->setLastError(std::nullopt);
    renewed->setState(SourceState::Connected{});
    EXPECT_EQ(dot(), static_cast<int>(DotState::connected));
    status->setState(SourceState::Failed{"the old status"});
    EXPECT_EQ(dot(), static_cast<int>(DotState::connected));
}

TEST_F(SettingsViewTest, LongNamesEndInAnEllipsisWithTheWholeNameAsTooltip)
{
    auto named = scale;
    named.name = "Analytical balance in clean room 7, building 2, bench on the left beside the fume hood";
    model->upsert(named);
    test::settle();
    QTreeWidgetItem* scaleRow = row(Pane::device(scale.id));
    EXPECT_EQ(scaleRow->toolTip(0).toStdString(), named.name.str());
    EXPECT_EQ(list().textElideMode(), Qt::ElideRight);
    EXPECT_EQ(list().horizontalScrollBar()->maximum(), 0);
}

// The selected row shows as selected from the start, in an inactive window too, and a
// dot on it stands out from the highlight, the faded dot of a disabled device too.
TEST(SettingsSidebarTest, SelectedRowLooksSelectedFromTheStart)
{
    test::SettingsRig rig;
    rig.app.store({});
    const auto model = rig.makeModel();
    rig.navigation.setSelection(Pane::welcome());
    SettingsView view(*model, rig.navigation, {});
    view.show();
    test::settle();
    auto& list = test::child<QTreeWidget>(view, "sidebar");
    ASSERT_EQ(list.selectedItems().size(), 1);
    EXPECT_EQ(list.selectedItems().front()->data(0, SettingsSidebar::paneRole).toString(),
              SettingsSidebar::paneKey(Pane::welcome()));
    const QPalette& palette = list.palette();
    EXPECT_EQ(palette.color(QPalette::Inactive, QPalette::Highlight), palette.color(QPalette::Active, QPalette::Highlight));
    EXPECT_EQ(palette.color(QPalette::Inactive, QPalette::HighlightedText),
              palette.color(QPalette::Active, QPalette::HighlightedText));

    const DeviceProfile off{.name = "Off", .enabled = false, .source = SourceKind::Serial{.path = "/dev/null-off"}};
    model->upsert(off);
    rig.navigation.setSelection(Pane::device(off.id));
    test::settle();
    QTreeWidgetItem* offRow = list.selectedItems().front();
    ASSERT_EQ(offRow->data(0, SettingsSidebar::dotRole).toInt(), static_cast<int>(DotState::disabled));
    const QColor highlight = palette.color(QPalette::Active, QPalette::Highlight);
    QImage drawn(16, 16, QImage::Format_ARGB32);
    drawn.fill(highlight);
    QPainter painter(&drawn);
    offRow->icon(0).paint(&painter, drawn.rect(), Qt::AlignCenter, QIcon::Selected);
    painter.end();
    const QColor centre = drawn.pixelColor(8, 8);
    const int distance = std::abs(centre.red() - highlight.red()) + std::abs(centre.green() - highlight.green())
        + std::abs(centre.blue() - highlight.blue());
    EXPECT_GT(distance, 150) << centre.name().toStdString() << " on " << highlight.name().toStdString();
}

} // namespace
} // namespace tavro
