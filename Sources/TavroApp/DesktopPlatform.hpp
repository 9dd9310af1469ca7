#pragma once

#include "TavroEngine/Platform.hpp"
#include "TavroPlatform/OsaScriptRunner.hpp"
#include "TavroPlatform/X11Keyboard.hpp"
#include "TavroPlatform/XdgAutostartItem.hpp"
#include "TavroPlatformQt/QtMainLoop.hpp"
#include "TavroPlatformQt/QtPasteboard.hpp"

namespace tavro {

// The real desktop services of the running program: the Qt main loop, typing through
// XTest, the Qt clipboard, the script runner, udev's serial ports and the autostart entry. Making it gives the
// process's hot-key centre its X11 backend. Needs a QApplication and must outlive
// everything made from platform().
class DesktopPlatform {
public:
    DesktopPlatform();

    DesktopPlatform(const DesktopPlatform&) = delete;
    DesktopPlatform& operator=(const DesktopPlatform&) = delete;

    MainLoop& loop() { return loop_; }
    Platform platform();
    LoginItem& loginItem() { return loginItem_; }

private:
    QtMainLoop loop_;
    X11Keyboard keyboard_;
    QtPasteboard pasteboard_;
    OsaScriptRunner scripts_;
    XdgAutostartItem loginItem_;
};

} // namespace tavro
