#include "TavroPlatform/X11Atoms.hpp"

#include <string>

namespace tavro {

X11Atoms X11Atoms::intern(Display* display)
{
    std::string tray = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(display));
    char* names[] = {const_cast<char*>("_NET_ACTIVE_WINDOW"), const_cast<char*>("_NET_WM_PID"), tray.data()};
    Atom atoms[std::size(names)] = {};
    XInternAtoms(display, names, int(std::size(names)), False, atoms);
    return X11Atoms{.netActiveWindow = atoms[0], .netWmPid = atoms[1], .systemTray = atoms[2]};
}

} // namespace tavro
