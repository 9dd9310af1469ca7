/*
 * Both answers come from the keyboard object itself, so a request never prompts.
 */
#include "TavroOutput/Permissions.hpp"

namespace tavro::Permissions {

bool canPostEvents(KeyboardEvents& keyboard)
{
    return keyboard.mayPostEvents();
}

bool requestPostEvents(KeyboardEvents& keyboard)
{
    return canPostEvents(keyboard);
}

} // namespace tavro::Permissions
