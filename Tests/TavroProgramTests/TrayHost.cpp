// Qt first: the X headers define macros (None, Bool) that clash with it.
#include "TavroProgramTests/TrayHost.hpp"

#include "TavroTypingTests/TextFieldWindow.hpp"

#include <X11/Xlib.h>

namespace tavro::test {

// Runs trayer on the given display and takes the owner of the tray selection as the sign of its
// state: the constructor waits for an owner to appear, the destructor for it to go. Both waits ask
// the X server again through trayOwned().
TrayHost::TrayHost(const std::string& display) : display_(display)
{
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", QString::fromStdString(display));
    process_.setProcessEnvironment(environment);
    process_.setProcessChannelMode(QProcess::ForwardedChannels);
    process_.start("trayer", {"--edge", "top", "--align", "right", "--widthtype", "request", "--height", "24"});
    if (!process_.waitForStarted()) {
        error_ = "trayer did not start: " + process_.errorString().toStdString();
        return;
    }
    if (!runEventsUntil([this] { return trayOwned(); }, 10000)) {
        error_ = "trayer did not take the tray selection";
    }
}

TrayHost::~TrayHost()
{
    if (process_.state() == QProcess::NotRunning) {
        return;
    }
    process_.terminate();
    if (!process_.waitForFinished(5000)) {
        process_.kill();
        process_.waitForFinished();
    }
    // The X server lets go of the selection when trayer's connection closes.
    runEventsUntil([this] { return !trayOwned(); }, 5000);
}

bool TrayHost::trayOwned() const
{
    // Each poll has its own connection. A display that cannot be opened counts as having no tray,
    // which also ends the destructor's wait.
    Display* display = XOpenDisplay(display_.c_str());
    if (!display) {
        return false;
    }
    // The selection is named after the screen: screen 0 gives "_NET_SYSTEM_TRAY_S0".
    const std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(display));
    const bool owned = XGetSelectionOwner(display, XInternAtom(display, name.c_str(), False)) != 0;
    XCloseDisplay(display);
    return owned;
}

} // namespace tavro::test
