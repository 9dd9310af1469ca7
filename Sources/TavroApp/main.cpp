#include "TavroApp/AppDelegate.hpp"
#include "TavroApp/DesktopPlatform.hpp"
#include "TavroApp/SingleInstance.hpp"
#include "TavroApp/Site/SiteRenderer.hpp"
#include "TavroApp/TerminationSignals.hpp"
#include "TavroConfig/DevelopmentBuild.hpp"
#include "TavroEngine/HotKeyCenter.hpp"

#include <QApplication>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

using namespace tavro;

int main(int argc, char* argv[])
{
    const std::vector<std::string> arguments(argv, argv + argc);
    if (std::ranges::find(arguments, "--render-site") != arguments.end()) {
        return SiteRenderer::run(arguments);
    }

    // Before Qt starts any thread.
    TerminationSignals::block();

    QApplication app(argc, argv);
    // The name tray hosts give the icon (its id and title over D-Bus) and the class of
    // the program's windows. Not the display name, which Qt would add to every window title.
    QApplication::setApplicationName(QString::fromUtf8(AppModel::defaultAppName.data(),
                                                       static_cast<qsizetype>(AppModel::defaultAppName.size())));
    // The program lives in the tray: closing its windows does not end it.
    QApplication::setQuitOnLastWindowClosed(false);

    SingleInstance instance(SingleInstance::defaultFolder(), QString::fromUtf8(bundleIdentifier()));
    switch (instance.claim()) {
    case SingleInstance::Claim::first:
        break;
    case SingleInstance::Claim::reopenSent:
        return 0;
    case SingleInstance::Claim::noAnswer:
        std::fputs("qx Tavro is already running but does not answer.\n", stderr);
        return 1;
    }

    DesktopPlatform desktop;
    TerminationSignals signals(desktop.loop(), [] { QCoreApplication::quit(); });
    AppDelegate delegate(desktop.platform(), {.hotKeys = HotKeyCenter::shared(), .loginItem = desktop.loginItem()});
    instance.onReopen = [&delegate] { delegate.reopen(); };
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &delegate, [&delegate] { delegate.terminate(); });
    QTimer::singleShot(0, &delegate, [&delegate] { delegate.launched(); });
    QApplication::exec();
    return 0;
}
