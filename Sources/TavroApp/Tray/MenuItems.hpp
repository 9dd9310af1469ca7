#pragma once

#include <QAction>
#include <QMenu>
#include <QObject>

#include <string_view>
#include <utility>

namespace tavro::MenuItems {

// The tray menu's items are made once and changed in place: a tray host that shows the
// menu over D-Bus knows each item by an id that lives as long as the item, and is sent
// only the items that change. Qt sends a change only where a setter gets a new value.

// Sets the item's text as MenuText shows it, with the whole text as tooltip when it was cut.
void setText(QAction& action, std::string_view text);

// A disabled item without action, inserted before `before` (appended when null).
QAction* insertLine(QMenu& menu, QAction* before, std::string_view text);
inline QAction* addLine(QMenu& menu, std::string_view text)
{
    return insertLine(menu, nullptr, text);
}

// An item whose choice runs the block, for as long as the item exists.
template <class Block>
QAction* insertItem(QMenu& menu, QAction* before, std::string_view text, Block block)
{
    QAction* action = insertLine(menu, before, text);
    action->setEnabled(true);
    QObject::connect(action, &QAction::triggered, action, std::move(block));
    return action;
}
template <class Block>
QAction* addItem(QMenu& menu, std::string_view text, Block block)
{
    return insertItem(menu, nullptr, text, std::move(block));
}

// Makes a menu one of the tray's: its separators stay as placed (a device whose commands
// are all hidden shows two in a row), its cut texts show their tooltip and the key filter
// sees its keys.
void prepare(QMenu& menu, QObject& keyFilter);

} // namespace tavro::MenuItems
