/*
 * Works out the user's folders from environment variables, the password database and the text of
 * user-dirs.dirs. The home folder is settled first, because the defaults for the others are built
 * on it. Finding user-dirs.dirs needs the configuration folder, so the current folders are
 * resolved once without that text and, if the file opens, again with it.
 */
#include "TavroPlatform/UserFolders.hpp"

#include "TavroPlatform/Environment.hpp"

#include <pwd.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string_view>

namespace tavro {

namespace {

// A variable that is unset, empty or relative counts as unset, as the XDG rules say.
std::optional<std::filesystem::path> absolutePath(const std::optional<std::string>& value)
{
    if (!value || value->empty() || value->front() != '/') {
        return std::nullopt;
    }
    return std::filesystem::path(*value);
}

// XDG_DOCUMENTS_DIR="$HOME/Documents" from user-dirs.dirs; only "$HOME/..." and absolute
// paths are valid there.
std::optional<std::filesystem::path> documentsFromUserDirs(const std::string& text, const std::filesystem::path& home)
{
    std::istringstream lines(text);
    std::string line;
    constexpr std::string_view key = "XDG_DOCUMENTS_DIR=\"";
    while (std::getline(lines, line)) {
        // The size check keeps the key's own opening quote from passing as the closing one. Lines
        // with leading spaces or anything after the closing quote are skipped.
        if (line.rfind(key, 0) != 0 || line.size() < key.size() + 1 || line.back() != '"') {
            continue;
        }
        // For a value of $HOME/Docs the line has 30 characters and the key 19, so 30 - 19 - 1
        // leaves the 10 between the quotes.
        const std::string value = line.substr(key.size(), line.size() - key.size() - 1);
        if (value.rfind("$HOME/", 0) == 0) {
            return home / value.substr(6);
        }
        if (value == "$HOME") {
            return std::nullopt; // documents in the home folder itself means "not set"
        }
        if (!value.empty() && value.front() == '/') {
            return std::filesystem::path(value);
        }
    }
    // A value of another form does not end the search, so a later valid line can still supply the
    // folder.
    return std::nullopt;
}

std::string passwordHome()
{
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir) {
        return entry->pw_dir;
    }
    // Keeps the home folder absolute even when the user has no password entry.
    return "/";
}

} // namespace

UserFolders UserFolders::resolve(const std::function<std::optional<std::string>(const char*)>& environment,
                                 const std::optional<std::string>& userDirs)
{
    UserFolders folders;
    // The argument of value_or is evaluated first, so the password database is consulted even when
    // HOME is usable.
    folders.home = absolutePath(environment("HOME")).value_or(std::filesystem::path(passwordHome()));
    folders.configHome = absolutePath(environment("XDG_CONFIG_HOME")).value_or(folders.home / ".config");
    folders.stateHome = absolutePath(environment("XDG_STATE_HOME")).value_or(folders.home / ".local" / "state");
    folders.documents = (userDirs ? documentsFromUserDirs(*userDirs, folders.home) : std::nullopt)
                            .value_or(folders.home / "Documents");
    return folders;
}

UserFolders UserFolders::current()
{
    const auto base = resolve(environmentVariable, std::nullopt);
    std::optional<std::string> userDirs;
    if (std::ifstream file(base.configHome / "user-dirs.dirs"); file) {
        std::ostringstream text;
        text << file.rdbuf();
        // An empty file still counts as present; it names no documents folder, so the default
        // applies.
        userDirs = text.str();
    }
    return userDirs ? resolve(environmentVariable, userDirs) : base;
}

} // namespace tavro
