/*
 * Checks that the editor reports the whole list on each edit and shows what its host hands back,
 * for adding, typing and removing.
 */
#include "WidgetLookup.hpp"

#include "TavroApp/Widgets/StringListEditor.hpp"

#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavro {
namespace {

// The editor bound to a list the test owns, as a host binds it.
struct ListTest : ::testing::Test {
    StringListEditor::Items items;
    // Runs inside the editor's own edit and calls back into it, so setItems() must not report in
    // turn, or the two would recurse.
    StringListEditor editor{QStringLiteral("e.g. SIR\\r\\n"), [this](StringListEditor::Items written) {
                                items = std::move(written);
                                editor.setItems(items);
                            }};

    void show(StringListEditor::Items shown)
    {
        items = shown;
        editor.setItems(std::move(shown));
    }

    std::vector<QString> fields() const
    {
        std::vector<QString> texts;
        // Rows are numbered without gaps, so the first missing name ends the loop. Hidden rows are
        // left out, and isHidden() is asked because the editor itself is never shown.
        for (int row = 0; auto* field = editor.findChild<QLineEdit*>(QStringLiteral("item%1").arg(row)); ++row) {
            if (!field->parentWidget()->isHidden()) {
                texts.push_back(field->text());
            }
        }
        return texts;
    }
};

TEST_F(ListTest, AnEmptyListGrowsByOneEmptyItemShowingThePlaceholder)
{
    show({});
    EXPECT_TRUE(fields().empty());
    test::child<QPushButton>(editor, "addItem").click();
    EXPECT_EQ(items, StringListEditor::Items{Text()});
    ASSERT_EQ(fields().size(), 1u);
    EXPECT_EQ(test::child<QLineEdit>(editor, "item0").placeholderText(), "e.g. SIR\\r\\n");
}

TEST_F(ListTest, TypingWritesTheWholeListAndRemovingMovesLaterItemsUp)
{
    show({Text("SIR\\r\\n"), Text("   "), Text("")});
    test::typeInto(test::child<QLineEdit>(editor, "item2"), "T\\r\\n");
    EXPECT_EQ(items, (StringListEditor::Items{Text("SIR\\r\\n"), Text("   "), Text("T\\r\\n")}))
        << "blank and empty items stay as they are";

    // The rows are renumbered: what was item1 and item2 is now item0 and item1.
    test::child<QToolButton>(editor, "removeItem0").click();
    EXPECT_EQ(items, (StringListEditor::Items{Text("   "), Text("T\\r\\n")}));
    EXPECT_EQ(fields(), (std::vector<QString>{"   ", "T\\r\\n"}));
}

} // namespace
} // namespace tavro
