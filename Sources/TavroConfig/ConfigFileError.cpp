/*
 * Builds the exception for a failed file operation. Each constructor composes its message from the
 * action, the path and a reason; they differ in where the reason comes from: the system's text for
 * an errno value, the caller, or another error's what().
 */
#include "TavroConfig/ConfigFileError.hpp"

#include "TavroCore/FileErrorText.hpp"
#include "TavroPlatform/SystemError.hpp"

#include <cerrno>

namespace tavro {

// The base is initialised before the members, so the message is composed while path still holds
// its value; only then is it moved into path_.
ConfigFileError::ConfigFileError(std::string_view action, std::filesystem::path path, int error)
    : std::runtime_error(fileErrorText(action, path, systemErrorText(error)))
    , path_(std::move(path))
    , error_(error)
{
}

ConfigFileError::ConfigFileError(std::string_view action, std::filesystem::path path, int error,
                                 std::string_view reason)
    : std::runtime_error(fileErrorText(action, path, reason))
    , path_(std::move(path))
    , error_(error)
{
}

ConfigFileError::ConfigFileError(std::string_view action, std::filesystem::path path, const ConfigFileError& cause)
    : std::runtime_error(fileErrorText(action, path, cause.what()))
    , path_(std::move(path))
    , error_(cause.error())
{
}

void throwFileError(std::string_view action, const std::filesystem::path& path)
{
    const int error = errno;
    throw ConfigFileError(action, path, error);
}

} // namespace tavro
