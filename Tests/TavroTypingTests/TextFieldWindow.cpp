/*
 * Records the key presses that reach a text field and lets a test wait while Qt keeps running. An
 * event filter copies each press into presses_ on its way to the field, and the waits poll that
 * record or the field's state through runEventsUntil, which turns the event loop between checks.
 */
#include "TextFieldWindow.hpp"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <QtGui/qguiapplication_platform.h>

#include <chrono>

namespace tavro {

class TextFieldWindow::Recorder final : public QObject {
public:
    explicit Recorder(TextFieldWindow& window) : window_(window) {}

    // The press is recorded before the field handles it, so a handler set with onPress still sees
    // the text without that character.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            window_.presses_.push_back({key->key(), key->modifiers(), key->text()});
            if (window_.onPress_) {
                window_.onPress_(window_.presses_.back());
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    TextFieldWindow& window_;
};

TextFieldWindow::TextFieldWindow() : recorder_(new Recorder(*this))
{
    edit_.installEventFilter(recorder_);
    edit_.resize(400, 40);
}

TextFieldWindow::~TextFieldWindow()
{
    // edit_ is declared first and so destroyed last, after presses_ and onPress_; without the
    // filter no late event can reach them.
    edit_.removeEventFilter(recorder_);
    delete recorder_;
}

bool TextFieldWindow::showFocused()
{
    edit_.show();
    edit_.activateWindow();
    edit_.setFocus();
    return runEventsUntil([this] { return edit_.isActiveWindow() && edit_.hasFocus(); }, 5000);
}

bool TextFieldWindow::waitForKey(int key, int timeoutMs)
{
    // Searches everything since the last clear(), so a press that came before the call counts at
    // once.
    return runEventsUntil(
        [this, key] {
            for (const auto& press : presses_) {
                if (press.key == key) {
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
}

void TextFieldWindow::clear()
{
    edit_.clear();
    presses_.clear();
}

bool runEventsUntil(const std::function<bool()>& done, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // Asked once per turn: a state that holds only for a moment is still seen to have come.
    bool held = done();
    while (!held && std::chrono::steady_clock::now() < deadline) {
        QEventLoop loop;
        // Without this timer exec() could block past the deadline when no event arrives.
        QTimer::singleShot(1, &loop, &QEventLoop::quit);
        loop.exec();
        held = done();
    }
    return held;
}

void runEventsFor(int ms)
{
    runEventsUntil([] { return false; }, ms);
}

} // namespace tavro

// Last: the X headers define macros (KeyPress, None, Bool) that clash with Qt's names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace tavro {

void TextFieldWindow::nameMaker(pid_t process)
{
    Display* display = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->display();
    const long pid = process; // Xlib takes 32-bit items as longs
    XChangeProperty(display, edit_.winId(), XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
    // Returns once the server has handled the change, so other connections see it from here on.
    XSync(display, False);
}

} // namespace tavro
