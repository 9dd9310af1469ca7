/*
 * Passes the same four fields that the defaulted == compares to the hasher.
 */
#include "TavroConfig/GeneralSettings.hpp"

namespace tavro {

void hashAppend(Hasher& hasher, const GeneralSettings& settings)
{
    hashAll(hasher, settings.showValueInMenuBar, settings.launchAtLogin, settings.typingPaused, settings.language);
}

} // namespace tavro
