/*
 * Works the commands tab of the device editor through its widgets and checks the triggers in the
 * draft behind it. Edits go from a field into the draft, while adding and removing commands also
 * changes the sections on the page. Sections are found by position, so the helpers first let
 * replaced ones be deleted. The tests cover adding, removing, scrolling to a new command, its
 * label and the interval choices.
 */
#include "EditorTestSupport.hpp"

#include "TavroApp/Editor/TriggerTab.hpp"

#include <QAbstractButton>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace tavro {
namespace {

using test::child;

class TriggerTabTest : public ::testing::Test {
protected:
    void open(std::vector<Trigger> triggers)
    {
        draft = std::make_unique<DraftHolder>(
            DeviceProfile{.name = "Scale", .source = SourceKind::Serial{}, .triggers = std::move(triggers)});
        tab = std::make_unique<TriggerTab>(*draft);
        test::showActive(*tab);
    }

    // The section of the trigger at that position, once replaced sections are gone.
    QGroupBox* section(int index)
    {
        // Widgets given to deleteLater() stay children of the tab until this event is delivered,
        // and a lookup by name could return an old section instead of its successor.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return &child<QGroupBox>(*tab, QStringLiteral("trigger%1").arg(index).toLatin1());
    }

    int sections()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        int count = 0;
        // Counts up to the first missing number, so it relies on sections being numbered from 0
        // without gaps.
        while (tab->findChild<QGroupBox*>(QStringLiteral("trigger%1").arg(count))) {
            ++count;
        }
        return count;
    }

    std::vector<Text> names()
    {
        std::vector<Text> result;
        for (const Trigger& trigger : draft->draft().triggers) {
            result.push_back(trigger.name);
        }
        return result;
    }

    // Declared before the tab, which refers to it, so that the tab is destroyed first.
    std::unique_ptr<DraftHolder> draft;
    std::unique_ptr<TriggerTab> tab;
};

TEST_F(TriggerTabTest, AddAndRemoveCommands)
{
    open({});
    EXPECT_TRUE(child<QWidget>(*tab, "commandsIntro").isVisibleTo(tab.get()));
    EXPECT_EQ(sections(), 0);

    child<QAbstractButton>(*tab, "addCommand").click();
    child<QAbstractButton>(*tab, "addCommand").click();
    ASSERT_EQ(sections(), 2);
    const auto& added = draft->draft().triggers;
    EXPECT_NE(added[0].id, added[1].id);
    for (const Trigger& trigger : added) {
        // The id is taken over from the trigger itself, since it differs each time. The comparison
        // then covers all the other fields with their defaults.
        EXPECT_EQ(trigger, (Trigger{.id = trigger.id, .name = "Request Value", .showInMenu = true}));
    }

    test::typeFocused(child<QLineEdit>(*section(1), "commandName"), "Tare");
    child<QAbstractButton>(*tab, "addCommand").click();
    test::typeFocused(child<QLineEdit>(*section(2), "command"), "T\\r\\n");
    EXPECT_EQ(draft->draft().triggers[2].command, Text("T\\r\\n"));

    // Removes the middle one of three, so the command with "T\\r\\n" moves from position 2 to 1,
    // in the draft and on the page.
    child<QAbstractButton>(*section(1), "removeCommand").click();
    EXPECT_EQ(names(), (std::vector<Text>{"Request Value", "Request Value"}));
    EXPECT_EQ(draft->draft().triggers[1].command, Text("T\\r\\n"));
    ASSERT_EQ(sections(), 2);
    EXPECT_EQ(child<QLineEdit>(*section(1), "command").text(), "T\\r\\n");
}

TEST_F(TriggerTabTest, ANewCommandComesIntoViewWithItsNameToType)
{
    open({Trigger{.name = "Print"}, Trigger{.name = "Tare"}, Trigger{.name = "Zero"}, Trigger{.name = "Unit"}});
    auto* page = tab->findChild<QScrollArea*>();
    auto* add = &child<QAbstractButton>(*tab, "addCommand");
    page->ensureWidgetVisible(add);
    const int scrolled = page->verticalScrollBar()->value();
    // The page has to be scrolled already, or the checks below would show nothing about scrolling.
    ASSERT_GT(scrolled, 0);

    QTest::mouseClick(add, Qt::LeftButton);
    QTest::qWait(0); // the new rows are shown and laid out
    QGroupBox* added = section(4);
    auto* name = &child<QLineEdit>(*added, "commandName");
    EXPECT_TRUE(name->hasFocus());
    // The suggested name is selected, so typing replaces it: the result is "Tare", not "Request
    // ValueTare".
    EXPECT_EQ(name->selectedText(), "Request Value");
    // In the coordinates of the viewport, so that the whole section can be checked against the
    // visible part.
    const QRect shown(added->mapTo(page->viewport(), QPoint()), added->size());
    EXPECT_TRUE(page->viewport()->rect().contains(shown)) << shown.y() << " of " << page->viewport()->height();
    EXPECT_GE(page->verticalScrollBar()->value(), scrolled);

    QTest::keyClicks(name, "Tare");
    EXPECT_EQ(draft->draft().triggers.back().name, Text("Tare"));
}

TEST_F(TriggerTabTest, TheNameFieldIsLabelledAsTheCommandsName)
{
    open({Trigger{.name = "Print"}});
    auto* form = qobject_cast<QFormLayout*>(section(0)->layout());
    auto* label = qobject_cast<QLabel*>(form->labelForField(&child<QWidget>(*section(0), "commandName")));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "Command name");
}

TEST_F(TriggerTabTest, IntervalChoices)
{
    // A row's position is also the number of its section. An index of -1 is a combo box without a
    // choice, and its text is empty.
    const struct {
        std::optional<std::int64_t> stored;
        int choice;
        const char* shown;
    } cases[] = {
        {std::nullopt, 0, "never"},     {0, 0, "never"},           {200, 1, "every 200 ms"},
        {500, 2, "every 500 ms"},       {1000, 3, "every 1 s"},    {2000, 4, "every 2 s"},
        {5000, 5, "every 5 s"},         {10000, 6, "every 10 s"},  {60000, 7, "every 60 s"},
        {300, -1, ""}, // from a template: no choice, and kept
    };
    std::vector<Trigger> triggers;
    for (const auto& row : cases) {
        triggers.push_back(Trigger{.name = "T", .intervalMs = row.stored});
    }
    open(triggers);
    for (std::size_t index = 0; index < std::size(cases); ++index) {
        auto* interval = &child<QComboBox>(*section(int(index)), "interval");
        EXPECT_EQ(interval->currentIndex(), cases[index].choice) << index;
        EXPECT_EQ(interval->currentText(), cases[index].shown) << index;
    }
    // Editing another field must not write the interval back, or the 300 that has no choice of its
    // own would be lost.
    test::typeFocused(child<QLineEdit>(*section(9), "commandName"), "Other");
    EXPECT_EQ(draft->draft().triggers[9].intervalMs, 300);

    test::pick(child<QComboBox>(*section(1), "interval"), 3);
    EXPECT_EQ(draft->draft().triggers[1].intervalMs, 1000);
    test::pick(child<QComboBox>(*section(1), "interval"), 0);
    // "never" is stored as no value, although this trigger came with a 0, which is shown the same
    // way.
    EXPECT_EQ(draft->draft().triggers[1].intervalMs, std::nullopt);
}

} // namespace
} // namespace tavro
