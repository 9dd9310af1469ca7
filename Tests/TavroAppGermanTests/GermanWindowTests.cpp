/*
 * Checks the German titles of the settings and monitor windows. The delegate works on the rig's
 * platform, services and files, and both windows must be opened before their titles are read.
 */
#include "TavroAppTests/AppTestRig.hpp"

#include "TavroApp/AppDelegate.hpp"

#include <gtest/gtest.h>

namespace tavro {
namespace {

TEST(GermanWindows, TitlesAreGerman)
{
    test::AppTestRig rig;
    AppDelegate delegate(rig.platform(), rig.services(),
                         {.model = {.configURL = rig.configFile, .sinks = Engine::Sinks{}},
                          .windowSettings = rig.folder / "windows.ini"});
    delegate.showSettings(std::nullopt);
    delegate.showMonitor(std::nullopt);
    EXPECT_EQ(delegate.settingsWindow()->windowTitle(), QStringLiteral("qx Tavro – Einstellungen"));
    EXPECT_EQ(delegate.monitorWindow()->windowTitle(), QStringLiteral("qx Tavro – Monitor"));
}

} // namespace
} // namespace tavro
