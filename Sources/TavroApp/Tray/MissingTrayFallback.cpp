#include "TavroApp/Tray/MissingTrayFallback.hpp"

#include "TavroApp/Tray/Quit.hpp"

#include <QGuiApplication>

#include <cstdio>

namespace tavro {

MissingTrayFallback::MissingTrayFallback(MainLoop& loop, TrayHostWatcher& trays, std::chrono::milliseconds gracePeriod,
                                         std::function<void()> showSettings)
    : trays_(trays),
      showSettings_(std::move(showSettings)),
      grace_(loop.postAfter(gracePeriod, [this] { graceOver(); }))
{
    // Qt announces this only while its loop runs, and whether or not closing the last
    // window quits by itself, which it must not while a tray holds the icon.
    connect(qGuiApp, &QGuiApplication::lastWindowClosed, this, &MissingTrayFallback::lastWindowClosed);
}

MissingTrayFallback::~MissingTrayFallback()
{
    grace_.cancel();
}

void MissingTrayFallback::graceOver()
{
    if (trays_.present()) {
        return;
    }
    std::fputs("qx Tavro: no system tray to show its icon in; showing the settings window instead. "
               "Closing the last window ends the program while there is no tray.\n",
               stderr);
    showSettings_();
}

void MissingTrayFallback::lastWindowClosed()
{
    if (!trays_.present()) {
        postQuit();
    }
}

} // namespace tavro
