#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tavro {

// A file operation of the configuration store that failed. what() is a sentence for the
// user that names the file and gives the system's reason, e.g.
//   Could not write “/home/ada/.config/qx Tavro/config.json”: No space left on device
class ConfigFileError : public std::runtime_error {
public:
    // action is an English text with a "{path}" placeholder, e.g. "Could not write {path}";
    // error is the errno value of the failed call.
    ConfigFileError(std::string_view action, std::filesystem::path path, int error);
    // A failure the system did not report itself: reason is the text for the user and
    // error the errno value that comes closest.
    ConfigFileError(std::string_view action, std::filesystem::path path, int error, std::string_view reason);
    // A failure that wraps another one: "<action with path>: <cause's what()>".
    ConfigFileError(std::string_view action, std::filesystem::path path, const ConfigFileError& cause);

    const std::filesystem::path& path() const { return path_; }
    // The errno value behind the failure, also when it wraps another one.
    int error() const { return error_; }

private:
    std::filesystem::path path_;
    int error_;
};

// Throws ConfigFileError for the errno of the call that has just failed; reads errno
// before anything else can change it.
[[noreturn]] void throwFileError(std::string_view action, const std::filesystem::path& path);

} // namespace tavro
