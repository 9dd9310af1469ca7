#pragma once

#include <QKeyEvent>
#include <QLineEdit>
#include <QString>

#include <functional>
#include <vector>

#include <sys/types.h>

namespace tavro {

// A focused one-line text field in a window of its own, with the key presses it received.
class TextFieldWindow {
public:
    struct Press {
        int key;
        Qt::KeyboardModifiers modifiers;
        QString text;
    };

    TextFieldWindow();
    ~TextFieldWindow();

    // Shows the window and waits until the field has the keyboard focus.
    bool showFocused();
    // Names another process of this host as the window's maker, so that it stands for a
    // window of another program: this program never types into its own windows. Needs the
    // window shown.
    void nameMaker(pid_t process);
    // Waits until a press of the key has arrived.
    bool waitForKey(int key, int timeoutMs = 5000);
    void clear();
    // Called after each recorded press, for waits that must end the moment a key arrives.
    void onPress(std::function<void(const Press&)> handler) { onPress_ = std::move(handler); }

    QString text() const { return edit_.text(); }
    // The X window of a window shown on X11.
    unsigned long windowId() const { return edit_.winId(); }
    const std::vector<Press>& presses() const { return presses_; }

private:
    class Recorder;

    QLineEdit edit_;
    std::vector<Press> presses_;
    std::function<void(const Press&)> onPress_;
    Recorder* recorder_;
};

// Runs the Qt event loop until the condition holds or the time is up.
bool runEventsUntil(const std::function<bool()>& done, int timeoutMs);
void runEventsFor(int ms);

} // namespace tavro
