#include "TavroApp/Tray/MissingTrayFallback.hpp"

#include "TavroApp/Tray/Quit.hpp"

#include <QGuiApplication>
#include <QSystemTrayIcon>

#include <cstdio>

namespace tavro {

MissingTrayFallback::MissingTrayFallback(MainLoop& loop, std::chrono::milliseconds gracePeriod,
                                         std::function<void()> showSettings)
    : showSettings_(std::move(showSettings)), grace_(loop.postAfter(gracePeriod, [this] { graceOver(); }))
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
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        return;
    }
    std::fputs("qx Tavro: no system tray to show its icon in; showing the settings window instead. "
               "Closing the last window ends the program while there is no tray.\n",
               stderr);
    showSettings_();
}

void MissingTrayFallback::lastWindowClosed()
{
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        postQuit();
    }
}

} // namespace tavro
