/*
 * Hashes a configuration over the same three fields that its equality compares.
 */
#include "TavroConfig/AppConfig.hpp"

namespace tavro {

void hashAppend(Hasher& hasher, const AppConfig& config)
{
    hashAll(hasher, config.version, config.devices, config.general);
}

} // namespace tavro
