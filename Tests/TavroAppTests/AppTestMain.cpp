#include "AppTestMain.hpp"

#include "Support/TempFolder.hpp"
#include "TavroApp/QtTranslations.hpp"
#include "TavroApp/Widgets/WheelGuard.hpp"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>

namespace tavro::test {

int runAppTests(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const TempFolder folders("tavro-app");
    ::setenv("XDG_CONFIG_HOME", (folders / "config").c_str(), 1);
    ::setenv("XDG_STATE_HOME", (folders / "state").c_str(), 1);
    ::unsetenv("QX_TAVRO_CONFIG");
    ::unsetenv("QX_TAVRO_SHOW_SETTINGS");

    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    // As the program does: Qt's own texts in the language of the run, the wheel guarded.
    QtTranslations::install();
    WheelGuard::install(app);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

} // namespace tavro::test
