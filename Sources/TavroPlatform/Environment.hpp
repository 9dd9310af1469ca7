#pragma once

#include <optional>
#include <string>

namespace tavro {

// The process environment's value of a variable; absent when it is not set.
std::optional<std::string> environmentVariable(const char* name);

} // namespace tavro
