#include "TavroApp/AppDelegate.hpp"
#include "TavroApp/DesktopPlatform.hpp"
#include "TavroApp/QtTranslations.hpp"
#include "TavroApp/SingleInstance.hpp"
#include "TavroApp/Site/SiteRenderer.hpp"
#include "TavroApp/TerminationSignals.hpp"
#include "TavroApp/Widgets/WheelGuard.hpp"
#include "TavroAppModel/AppModel.hpp"
#include "TavroConfig/DevelopmentBuild.hpp"
#include "TavroCore/Loc.hpp"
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
    // Before Qt starts any thread, in both modes.
    TerminationSignals::block();

    const std::vector<std::string> arguments(argv, argv + argc);
    if (std::ranges::find(arguments, "--render-site") != arguments.end()) {
        return SiteRenderer::run(arguments);
    }

    QApplication app(argc, argv);
    // The name tray hosts give the icon (its id and title over D-Bus) and the class of
    // the program's windows. Not the display name, which Qt would add to every window title.
    QApplication::setApplicationName(QString::fromUtf8(AppModel::defaultAppName.data(),
                                                       static_cast<qsizetype>(AppModel::defaultAppName.size())));
    QtTranslations::install();
    // The program lives in the tray: closing its windows does not end it.
    QApplication::setQuitOnLastWindowClosed(false);
    WheelGuard::install(app);

    SingleInstance instance(SingleInstance::defaultFolder(), QString::fromUtf8(bundleIdentifier()));
    switch (instance.claim()) {
    case SingleInstance::Claim::first:
        break;
    case SingleInstance::Claim::reopened:
        return 0;
    case SingleInstance::Claim::noAnswer:
        std::fputs((Loc::loc("{app} is already running but does not answer.",
                             {{"app", std::string(AppModel::defaultAppName)}}) + "\n").c_str(),
                   stderr);
        return 1;
    case SingleInstance::Claim::interrupted:
        return 1;
    }

    DesktopPlatform desktop;
    TerminationSignals signals(desktop.loop(), [](int) { QCoreApplication::quit(); });
    AppDelegate delegate(desktop.platform(), {.hotKeys = HotKeyCenter::shared(), .loginItem = desktop.loginItem()});
    instance.onReopen = [&delegate] { delegate.reopen(); };
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &delegate, [&delegate] { delegate.terminate(); });
    QTimer::singleShot(0, &delegate, [&delegate] { delegate.launched(); });
    QApplication::exec();
    return 0;
}
