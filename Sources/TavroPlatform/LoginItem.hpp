#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

namespace tavro {

// A file failure of a login item: the action as a text-table key with "{path}" in it
// ("Could not write {path}"), the file, and the system's error number.
class LoginItemError : public std::runtime_error {
public:
    LoginItemError(std::string action, std::filesystem::path path, int error);

    const std::string& action() const { return action_; }
    const std::filesystem::path& path() const { return path_; }
    int error() const { return error_; }

private:
    std::string action_;
    std::filesystem::path path_;
    int error_;
};

// The application's entry among the programs that the desktop session starts at login.
// Main thread only.
class LoginItem {
public:
    virtual ~LoginItem() = default;

    // Whether the session starts the application at login now.
    virtual bool isEnabled() = 0;
    // Both throw LoginItemError; the state is then as before.
    virtual void registerItem() = 0;
    virtual void unregisterItem() = 0;
};

} // namespace tavro
