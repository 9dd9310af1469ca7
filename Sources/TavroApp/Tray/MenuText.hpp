#pragma once

#include <QString>

#include <string_view>

namespace tavro {

// A text as a menu item or the tray's tooltip can show it. Menus read "&" as the mark of a
// mnemonic and a TAB as the start of the shortcut column, and a text from a device may be
// kilobytes long (a long barcode, a device's error line); so "&" is doubled, a TAB becomes
// a blank, and a text of more than `limit` characters keeps its beginning and its end
// with "…" between them, the whole text going into the tooltip.
struct MenuText {
    static constexpr int limit = 100;

    // For QAction::setText.
    QString title;
    // The whole text as rich text for a tooltip; empty when nothing was cut.
    QString toolTip;

    static MenuText from(std::string_view text);
};

// The text cut in the middle to MenuText::limit user-perceived characters, "…" included;
// unchanged when it is no longer.
QString elidedInMiddle(const QString& text);

} // namespace tavro
