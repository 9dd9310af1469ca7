/*
 * Gathers the desktop services in one object and hands them out as a Platform built from its own
 * members.
 */
#include "TavroApp/DesktopPlatform.hpp"

#include "TavroAppModel/AppModel.hpp"
#include "TavroConfig/DevelopmentBuild.hpp"
#include "TavroEngine/HotKeyCenter.hpp"
#include "TavroPlatform/UserFolders.hpp"
#include "TavroPlatform/X11HotKeys.hpp"

#include <system_error>

namespace tavro {

namespace {

// The autostart entry starts this very program, wherever it was started from.
std::filesystem::path runningProgram()
{
    // With the error code a failed read does not throw; the entry then gets an empty path.
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : path;
}

} // namespace

DesktopPlatform::DesktopPlatform()
    : keyboard_(loop_),
      loginItem_(XdgAutostartItem::entryFile(UserFolders::current().configHome, isDevelopmentBuild()),
                 runningProgram(), std::string(AppModel::defaultAppName))
{
    // The backend runs on loop_, which is declared first and so already exists here.
    HotKeyCenter::shared().setBackend(std::make_shared<X11HotKeys>(loop_), loop_);
}

Platform DesktopPlatform::platform()
{
    return Platform{.loop = loop_, .keyboard = keyboard_, .pasteboard = pasteboard_, .scripts = scripts_};
}

} // namespace tavro
