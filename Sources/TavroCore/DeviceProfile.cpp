/*
 * Feeds the hasher the same members that the defaulted operator== compares, so the two must change
 * together.
 */
#include "TavroCore/DeviceProfile.hpp"

namespace tavro {

void hashAppend(Hasher& hasher, const DeviceProfile& profile)
{
    hashAll(hasher, profile.id, profile.name, profile.enabled, profile.templateID, profile.source, profile.serial,
            profile.framing, profile.parse, profile.output, profile.triggers, profile.initCommands);
}

} // namespace tavro
