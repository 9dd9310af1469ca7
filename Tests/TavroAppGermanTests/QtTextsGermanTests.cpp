/*
 * Checks texts that Qt itself supplies: those of its file dialog and the native names of shortcut
 * keys. The dialog is examined without being shown, and the menu is driven by emitting its show
 * and hide signals by hand.
 */
#include "TavroAppTests/AppTestRig.hpp"

#include "TavroApp/Tray/StatusItemController.hpp"
#include "TavroApp/Tray/TrayHostWatcher.hpp"

#include <QAbstractButton>
#include <QAction>
#include <QFileDialog>
#include <QKeySequence>
#include <QLabel>
#include <QTreeView>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavro {
namespace {

using ::testing::ElementsAre;
using ::testing::IsSupersetOf;

// What the widgets of one kind inside parent show.
template <class Widget, class Read>
std::vector<std::string> shown(const QWidget& parent, Read read)
{
    std::vector<std::string> texts;
    // findChildren goes through all levels and ignores visibility, so hidden and nested widgets
    // count too.
    for (const Widget* widget : parent.findChildren<Widget*>()) {
        texts.push_back(read(*widget).toStdString());
    }
    return texts;
}

// Qt's file dialog, as the settings window opens it to export devices: its labels,
// buttons, tool tips and columns come from Qt's own texts.
TEST(QtTextsGerman, TheFileDialogIsGerman)
{
    QFileDialog dialog(nullptr, QStringLiteral("Geräte exportieren"), QString(),
                       QStringLiteral("Geräteprofile (*.qxtavro)"));
    // Must come before the texts are read, because the accept button's text depends on the mode.
    dialog.setAcceptMode(QFileDialog::AcceptSave);

    // The ampersand in "Datei&name:" marks the access key and is part of what text() returns. The
    // dialog has more labels than these, hence a superset.
    EXPECT_THAT(shown<QLabel>(dialog, [](const QLabel& label) { return label.text(); }),
                IsSupersetOf({"Suchen in:", "Datei&name:", "Dateien des Typs:"}));
    EXPECT_THAT(shown<QAbstractButton>(dialog, [](const QAbstractButton& button) { return button.text(); }),
                IsSupersetOf({"S&peichern", "Abbrechen"}));
    EXPECT_THAT(shown<QAbstractButton>(dialog, [](const QAbstractButton& button) { return button.toolTip(); }),
                IsSupersetOf({"Zurück", "Neuen Ordner erstellen"}));
    const QTreeView* files = dialog.findChild<QTreeView*>();
    ASSERT_NE(files, nullptr);
    std::vector<std::string> columns;
    for (int column = 0; column < files->model()->columnCount(); ++column) {
        columns.push_back(files->model()->headerData(column, Qt::Horizontal).toString().toStdString());
    }
    // Unlike the sets above, the columns are compared in full and in order.
    EXPECT_THAT(columns, ElementsAre("Name", "Größe", "Typ", "Änderungsdatum"));
}

// The menu draws an item's shortcut from its key sequence's native text.
TEST(QtTextsGerman, TheMenuShowsItsShortcutsInGerman)
{
    test::AppTestRig rig;
    const auto model = rig.makeModel();
    TrayHostWatcher trays{rig.loop};
    StatusItemController controller(*model, rig.desktop.keyboard, trays, [](std::optional<Pane>) {},
                                    [](std::optional<Uuid>) {});
    // Sends the signal that a QMenu gives just before it opens, without opening it; the hide
    // signal at the end is its counterpart.
    Q_EMIT controller.menu().aboutToShow();
    const auto shortcutOf = [&](const char* name) {
        const QAction* action = controller.menu().findChild<QAction*>(QString::fromLatin1(name));
        // A missing item gives a text that equals no shortcut and names the item in the failure,
        // instead of following a null pointer.
        return action ? action->shortcut().toString(QKeySequence::NativeText).toStdString() : "no item " + std::string(name);
    };
    EXPECT_EQ(shortcutOf("settings"), "Strg+,");
    EXPECT_EQ(shortcutOf("quit"), "Strg+Q");
    Q_EMIT controller.menu().aboutToHide();
}

} // namespace
} // namespace tavro
