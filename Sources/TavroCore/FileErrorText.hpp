#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tavro {

// A file failure for the user: the action through the text table with the path in quotes
// ("Could not write {path}"), a colon and the reason, e.g. the system's error text.
std::string fileErrorText(std::string_view action, const std::filesystem::path& path, std::string_view reason);

} // namespace tavro
