#pragma once

#include "WidgetLookup.hpp"

#include <stdexcept>

namespace tavro::test {

// Shows the widget at an editor tab's size as the active window, so that its fields can
// take the keyboard focus.
inline void showActive(QWidget& window)
{
    window.resize(760, 600);
    window.show();
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window)) {
        throw std::runtime_error("the window did not become active");
    }
}

// Types into the field as a user does, who clicks into it first: fields that show a stored
// value leave a text being typed alone only while they have the focus.
inline void typeFocused(QLineEdit& field, const QString& text)
{
    field.setFocus();
    typeInto(field, text);
}

} // namespace tavro::test
