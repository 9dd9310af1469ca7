/*
 * Checks German texts in the editor's output and trigger tabs. Each test builds a tab directly on
 * a DraftHolder, without a model or an engine, and reads its widgets or the draft. A form label is
 * reached through the layout that pairs it with its field.
 */
#include "TavroAppTests/EditorTestSupport.hpp"

#include "TavroApp/Editor/OutputTab.hpp"
#include "TavroApp/Editor/TriggerTab.hpp"

#include <QAbstractButton>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>

#include <gtest/gtest.h>

namespace tavro {
namespace {

using test::child;

// German texts and the German decimal comma of this program's locale.
TEST(GermanEditorTabs, TypingTextsAreGermanAndThePreviewUsesTheSystemComma)
{
    DraftHolder draft(DeviceProfile{.name = "Waage", .source = SourceKind::Serial{}});
    OutputTab tab(draft, nullptr);
    EXPECT_EQ(child<QComboBox>(tab, "typingSeparator").itemText(0), "wie System (,)");
    EXPECT_EQ(child<QLabel>(tab, "preview").text(), "12,34⏎");
    auto* applications = &child<QWidget>(tab, "applications");
    auto* form = qobject_cast<QFormLayout*>(applications->parentWidget()->layout());
    auto* label = qobject_cast<QLabel*>(form->labelForField(applications));
    // Null when no label belongs to the field; the test stops here before the pointer is used.
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "Nur in diesen Programmen (Fensterklassen, kommagetrennt; leer = alle)");
}

TEST(GermanEditorTabs, NewCommandsHaveAGermanName)
{
    DraftHolder draft(DeviceProfile{.name = "Waage", .source = SourceKind::Serial{}});
    TriggerTab tab(draft);
    // click() works although the tab is not shown.
    child<QAbstractButton>(tab, "addCommand").click();
    // The draft itself holds the German name, so it is not just a text on screen.
    EXPECT_EQ(draft.draft().triggers.at(0).name, Text("Wert anfordern"));
    auto* name = &child<QWidget>(tab, "commandName");
    auto* form = qobject_cast<QFormLayout*>(name->parentWidget()->layout());
    auto* label = qobject_cast<QLabel*>(form->labelForField(name));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "Name");
    EXPECT_EQ(child<QComboBox>(tab, "interval").itemText(3), "alle 1 s");
}

} // namespace
} // namespace tavro
