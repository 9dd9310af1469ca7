#pragma once

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <stdexcept>
#include <string>

namespace tavro::test {

// The child of that name and type; a missing one fails the test loudly.
template <class T = QWidget>
T* child(const QWidget& root, const char* name)
{
    T* found = root.findChild<T*>(QString::fromLatin1(name));
    if (!found) {
        throw std::runtime_error(std::string("no control named ") + name);
    }
    return found;
}

// Shows the widget as the active window, so that its fields can have the keyboard focus.
inline void showActive(QWidget& window)
{
    window.resize(760, 600);
    window.show();
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window)) {
        throw std::runtime_error("the window did not become active");
    }
}

// Clears the field and types the text into it key by key, as a user does.
inline void typeInto(QLineEdit* field, const QString& text)
{
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

} // namespace tavro::test
