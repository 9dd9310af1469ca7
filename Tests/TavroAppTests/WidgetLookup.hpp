#pragma once

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <QToolTip>
#include <QWheelEvent>
#include <QWidget>

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace tavro::test {

// The control a test drives, by its objectName; a missing one fails the test loudly.
template <class T>
T& child(const QWidget& parent, const char* name)
{
    T* found = parent.findChild<T*>(QString::fromLatin1(name));
    if (!found) {
        throw std::runtime_error(std::string("no control named ") + name);
    }
    return *found;
}

// Picks a row of a pop-up as the user does.
inline void pick(QComboBox& box, int row)
{
    box.setCurrentIndex(row);
    Q_EMIT box.activated(row);
}

// Replaces the field's text by typing, as the user does.
inline void typeInto(QLineEdit& field, const QString& text)
{
    field.selectAll();
    if (text.isEmpty()) {
        QTest::keyClick(&field, Qt::Key_Backspace);
    } else {
        QTest::keyClicks(&field, text);
    }
}

// Replaces the field's text in one edit, as a paste does.
inline void paste(QLineEdit& field, const QString& text)
{
    field.selectAll();
    field.insert(text);
}

// The tooltip that the widget shows when the pointer rests on it.
inline QString toolTipOf(QWidget& widget)
{
    const QPoint over = widget.rect().center();
    QHelpEvent rest(QEvent::ToolTip, over, widget.mapToGlobal(over));
    QApplication::sendEvent(&widget, &rest);
    const QString shown = QToolTip::isVisible() ? QToolTip::text() : QString();
    QToolTip::hideText();
    return shown;
}

// Turns the mouse wheel by whole steps (negative: towards the user, to scroll down) with the
// pointer resting over a point of the window. As on the desktop, each step goes to the
// widget under the pointer at that moment, and on to its parents when that one leaves it.
inline void turnWheel(QWidget& window, QPoint at, int steps)
{
    for (int step = 0; step < std::abs(steps); ++step) {
        QWidget* under = window.childAt(at);
        QWidget* target = under ? under : &window;
        QWheelEvent turn(target->mapFrom(&window, QPointF(at)), window.mapToGlobal(QPointF(at)), QPoint(),
                         QPoint(0, steps < 0 ? -120 : 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QSpontaneKeyEvent::setSpontaneous(&turn); // as the window system's, which Qt passes on
        QApplication::instance()->notify(target, &turn);
    }
}

// Shows the widget as the active window with the focus on one of its controls, so that
// its shortcuts take keys.
inline bool activate(QWidget& window, QWidget& focus)
{
    window.show();
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window)) {
        return false;
    }
    focus.setFocus();
    return focus.hasFocus();
}

} // namespace tavro::test
