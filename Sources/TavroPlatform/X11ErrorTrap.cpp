#include "TavroPlatform/X11ErrorTrap.hpp"

namespace tavro {

namespace {

int errorCount = 0;

int countError(Display*, XErrorEvent*)
{
    ++errorCount;
    return 0;
}

} // namespace

X11ErrorTrap::X11ErrorTrap(Display* display)
    : display_(display), previous_(XSetErrorHandler(countError)), errorsBefore_(errorCount)
{
}

X11ErrorTrap::~X11ErrorTrap()
{
    sync();
    XSetErrorHandler(previous_);
}

bool X11ErrorTrap::failed() const { return errorCount != errorsBefore_; }

void X11ErrorTrap::sync() { XSync(display_, False); }

} // namespace tavro
