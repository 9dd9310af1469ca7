/*
 * Copies the value out of getenv's storage, keeping set but empty apart from unset.
 */
#include "TavroPlatform/Environment.hpp"

#include <cstdlib>

namespace tavro {

std::optional<std::string> environmentVariable(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

} // namespace tavro
