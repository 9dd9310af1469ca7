#pragma once

#include "TavroPlatform/LoginItem.hpp"

#include <filesystem>
#include <string>
#include <string_view>

namespace tavro {

// Start at login through an XDG autostart entry: a desktop entry file in
// $XDG_CONFIG_HOME/autostart whose Exec line starts the program by its absolute path. The
// entry counts as enabled while the file exists and does not say Hidden=true (which is
// how a desktop's settings switch an entry off without removing it).
class XdgAutostartItem final : public LoginItem {
public:
    // The entry file and the program it starts.
    XdgAutostartItem(std::filesystem::path entryFile, std::filesystem::path program, std::string name);

    // "qx-tavro.desktop", or "qx-tavro-dev.desktop" for a development build, in the
    // folder autostart of configHome.
    static std::filesystem::path entryFile(const std::filesystem::path& configHome, bool developmentBuild);

    // The Exec value that runs program without arguments: the path quoted as the desktop
    // entry rules ask, "%" doubled so it is no field code, then escaped as a string value.
    static std::string execValue(std::string_view program);

    bool isEnabled() override;
    // Writes the entry anew, creating the folder when needed.
    void registerItem() override;
    // Removes the entry; a missing one is no failure.
    void unregisterItem() override;

private:
    std::filesystem::path entryFile_;
    std::filesystem::path program_;
    std::string name_;
};

} // namespace tavro
