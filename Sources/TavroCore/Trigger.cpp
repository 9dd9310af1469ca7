#include "TavroCore/Trigger.hpp"

namespace tavro {

void hashAppend(Hasher& hasher, const HotKeySpec& hotKey)
{
    hashAll(hasher, hotKey.keyCode, hotKey.carbonModifiers, hotKey.display);
}

void hashAppend(Hasher& hasher, const Trigger& trigger)
{
    hashAll(hasher, trigger.id, trigger.name, trigger.command, trigger.hotKey, trigger.intervalMs,
            trigger.showInMenu);
}

} // namespace tavro
