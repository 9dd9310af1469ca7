/*
 * Hashes the same five fields that equality compares, so equal entries hash alike.
 */
#include "TavroEngine/MonitorEntry.hpp"

namespace tavro {

void hashAppend(Hasher& hasher, const MonitorEntry& entry)
{
    hashAll(hasher, entry.id, entry.time, entry.kind, entry.bytes, entry.text);
}

} // namespace tavro
