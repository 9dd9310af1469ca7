#pragma once

namespace tavro {

// Whether keys typed now would reach this program itself, so that typed readings never
// land in its own forms and menus: the window with the X keyboard focus is one that this
// process made (Qt's, or a desktop theme's file chooser beside them), one of its popups
// (a menu, a picker's list) holds the keyboard without having the focus, or the tray has
// said that its menu is open (a tray host may draw that menu itself, outside this
// process). Typed keys reach X clients only, so a program shown other than through X
// never has them. Needs a QApplication; main thread only.
class QtOwnWindows {
public:
    bool haveKeyboard() const;

    // The tray menu opened or closed.
    void setMenuOpen(bool open) { menuOpen_ = open; }

private:
    bool menuOpen_ = false;
};

} // namespace tavro
