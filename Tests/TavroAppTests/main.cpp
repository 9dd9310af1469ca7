// The program's own main: the windows need a QApplication, made once, on the offscreen
// platform unless a test run asks for another.
#include "Support/TempFolder.hpp"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Nothing of the program may see the user's own folders.
    const tavro::test::TempFolder folders("tavro-app");
    ::setenv("XDG_CONFIG_HOME", (folders / "config").c_str(), 1);
    ::setenv("XDG_STATE_HOME", (folders / "state").c_str(), 1);
    ::unsetenv("QX_TAVRO_CONFIG");
    ::unsetenv("QX_TAVRO_SHOW_SETTINGS");

    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
