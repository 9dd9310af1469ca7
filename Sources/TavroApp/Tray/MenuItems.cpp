/*
 * Makes the tray's items and sets their texts; each item starts as a disabled line, which
 * insertItem then enables and connects.
 */
#include "TavroApp/Tray/MenuItems.hpp"

#include "TavroApp/Tray/MenuText.hpp"

namespace tavro::MenuItems {

void setText(QAction& action, std::string_view text)
{
    const MenuText shown = MenuText::from(text);
    action.setText(shown.title);
    action.setToolTip(shown.toolTip);
}

QAction* insertLine(QMenu& menu, QAction* before, std::string_view text)
{
    // The menu is the item's parent, so taking the item out of the menu does not delete it.
    auto* action = new QAction(&menu);
    setText(*action, text);
    action->setEnabled(false);
    // Shortcuts show, although a tray menu counts as a context menu.
    action->setShortcutVisibleInContextMenu(true);
    menu.insertAction(before, action);
    return action;
}

void prepare(QMenu& menu, QObject& keyFilter)
{
    menu.setSeparatorsCollapsible(false);
    menu.setToolTipsVisible(true);
    menu.installEventFilter(&keyFilter);
}

} // namespace tavro::MenuItems
