#pragma once

#include <QObject>

class QApplication;

namespace tavro {

// Pickers, spin boxes and sliders take the mouse wheel only while they have the keyboard
// focus, and a wheel never gives it to them: otherwise the wheel passes on to the form
// around them, which scrolls, so that scrolling a page past a picker leaves its setting
// alone. Installed once on the application; it covers every such control made afterwards.
class WheelGuard final : public QObject {
public:
    static void install(QApplication& application);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};

} // namespace tavro
