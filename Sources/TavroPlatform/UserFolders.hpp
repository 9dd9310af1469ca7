#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace tavro {

// The user's folders by the XDG base-directory conventions.
struct UserFolders {
    std::filesystem::path home;
    // $XDG_CONFIG_HOME, else ~/.config: the configuration.
    std::filesystem::path configHome;
    // XDG_DOCUMENTS_DIR of user-dirs.dirs, else ~/Documents: the CSV logs.
    std::filesystem::path documents;
    // $XDG_STATE_HOME, else ~/.local/state: the application log.
    std::filesystem::path stateHome;

    // From an environment lookup (name to value, absent when unset) and the text of
    // user-dirs.dirs, if there is one. Pure, so the rules can be tested.
    static UserFolders resolve(const std::function<std::optional<std::string>(const char*)>& environment,
                               const std::optional<std::string>& userDirs);

    // From the process environment and ~/.config/user-dirs.dirs.
    static UserFolders current();
};

} // namespace tavro
