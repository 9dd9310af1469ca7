/*
 * Hashes format, version and devices, the fields that == compares.
 */
#include "TavroConfig/ProfileExport.hpp"

namespace tavro {

void hashAppend(Hasher& hasher, const ProfileExport& exported)
{
    hashAll(hasher, exported.format, exported.version, exported.devices);
}

} // namespace tavro
