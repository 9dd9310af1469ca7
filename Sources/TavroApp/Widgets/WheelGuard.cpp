#include "TavroApp/Widgets/WheelGuard.hpp"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QSlider>

namespace tavro {

namespace {

// Scroll bars are sliders too, but the wheel is theirs.
QWidget* valueControl(QObject* object)
{
    if (qobject_cast<QComboBox*>(object) || qobject_cast<QAbstractSpinBox*>(object) || qobject_cast<QSlider*>(object)) {
        return static_cast<QWidget*>(object);
    }
    return nullptr;
}

} // namespace

void WheelGuard::install(QApplication& application)
{
    application.installEventFilter(new WheelGuard(&application));
}

bool WheelGuard::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Polish:
        // Qt gives the focus to a control under the wheel that asks for wheel focus before
        // any filter sees the wheel, so the control must not ask for it.
        if (QWidget* control = valueControl(watched); control && control->focusPolicy() == Qt::WheelFocus) {
            control->setFocusPolicy(Qt::StrongFocus);
        }
        return false;
    case QEvent::Wheel:
        if (const QWidget* control = valueControl(watched); control && !control->hasFocus()) {
            event->ignore(); // Qt then offers it to the parents, up to the scroll area
            return true;
        }
        return false;
    default:
        return false;
    }
}

} // namespace tavro
