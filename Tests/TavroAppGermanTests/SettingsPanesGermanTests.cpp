/*
 * Checks that the settings window speaks German and that an export proposes German names. The
 * first test gathers the texts of the whole view and looks at them twice: none may be an
 * untranslated key, and a list of German texts must be present. The second triggers the sidebar's
 * export action and reads what the rig's dialogs were given.
 */
#include "TavroAppTests/SettingsTestRig.hpp"

#include "TavroApp/Settings/SettingsView.hpp"
#include "TavroCore/Loc.hpp"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QStackedWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace tavro {
namespace {

// Every text the widget shows: labels, buttons and their tooltips, section headers, list
// rows and menu items.
QStringList shownTexts(const QWidget& root)
{
    QStringList texts;
    // Panes that are not on screen count as well, since findChildren does not look at visibility.
    for (const auto* label : root.findChildren<QLabel*>()) {
        texts << label->text();
    }
    for (const auto* button : root.findChildren<QAbstractButton*>()) {
        texts << button->text() << button->toolTip();
    }
    for (const auto* box : root.findChildren<QGroupBox*>()) {
        texts << box->title();
    }
    for (const auto* action : root.findChildren<QAction*>()) {
        texts << action->text();
    }
    for (const auto* list : root.findChildren<QTreeWidget*>()) {
        for (int index = 0; index < list->topLevelItemCount(); ++index) {
            texts << list->topLevelItem(index)->text(0);
        }
    }
    // Widgets without a text or a tooltip add empty strings, which say nothing about the language.
    texts.removeAll(QString());
    return texts;
}

TEST(GermanSettingsWindow, EveryPaneSpeaksGerman)
{
    test::SettingsRig rig;
    rig.app.store({DeviceProfile{.name = "Waage", .enabled = false, .source = SourceKind::Serial{.path = "/dev/w"}}});
    const auto model = rig.makeModel();
    // Gives the view an error to show, with its placeholder filled in; "Export: …" is expected
    // below.
    model->setSaveError(Loc::loc("Export: {error}", {{"error", "…"}}));
    SettingsView view(*model, rig.navigation, {});
    view.show();

    // No text is an English key that has a German row.
    const auto& german = Loc::germanTable();
    for (const QString& text : shownTexts(view)) {
        // Passes a text that is no key, such as a device's name, and a key whose German is the
        // same word.
        const auto row = german.find(text.toStdString());
        EXPECT_TRUE(row == german.end() || row->second == row->first) << text.toStdString();
    }

    const QStringList texts = shownTexts(view);
    // The loop above cannot notice a text that is missing altogether; this list does.
    for (const char* expected : {"Geräte", "Erste Schritte", "Rechte", "Allgemein", "Über", "Gerät hinzufügen",
                                 "Geräte importieren", "Duplizieren", "Exportieren …", "Löschen",
                                 "Tippen in andere Programme", "Nicht verfügbar", "Erneut prüfen",
                                 "Willkommen bei qx Tavro", "In drei Schritten", "Gerät hinzufügen …",
                                 "Tippen braucht eine X11-Sitzung (oder XWayland); ein Recht muss nicht erteilt "
                                 "werden.",
                                 "Letzten Wert im Tooltip des Tray-Symbols zeigen", "Dateien", "Im Dateimanager zeigen",
                                 "Export: …", "Gerät nicht gefunden"}) {
        EXPECT_TRUE(texts.contains(QString::fromUtf8(expected))) << expected;
    }
    // The count comes from the model, so that adding a template does not break the test.
    EXPECT_TRUE(texts.contains(QString::number(model->templates().size()) + " Gerätevorlagen eingebaut"));
}

TEST(GermanSettingsWindow, ExportProposesGermanNamesAndFilters)
{
    test::SettingsRig rig;
    // A name of one space gives nothing to name a file after, so the general "Geräte" is expected
    // below.
    rig.app.store({DeviceProfile{.name = " ", .enabled = false, .source = SourceKind::Serial{.path = "/dev/w"}}});
    const auto model = rig.makeModel();
    SettingsView view(*model, rig.navigation, {});
    view.show();
    auto& list = test::child<QTreeWidget>(view, "sidebar");
    // Asks for the context menu as a right click in the middle of the second top-level row would.
    Q_EMIT list.customContextMenuRequested(list.visualItemRect(list.topLevelItem(1)).center());
    test::child<QAction>(view, "exportAction").trigger();
    EXPECT_EQ(rig.dialogs.proposedName, "Geräte.qxtavro");
    EXPECT_EQ(rig.dialogs.saveFilter, "Geräteprofile (*.qxtavro)");
}

} // namespace
} // namespace tavro
