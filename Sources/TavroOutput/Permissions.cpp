#include "TavroOutput/Permissions.hpp"

#include "TavroPlatform/XTestAvailability.hpp"

namespace tavro::Permissions {

bool canPostEvents()
{
    return xTestAvailable();
}

bool requestPostEvents()
{
    return canPostEvents();
}

void openAccessibilitySettings() {}

void openAutomationSettings() {}

} // namespace tavro::Permissions
