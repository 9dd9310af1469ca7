#include "TavroCore/Reading.hpp"

namespace tavro {

void hashAppend(Hasher& hasher, const Reading& reading)
{
    hashAll(hasher, reading.value, reading.text, reading.fractionDigits, reading.unit, reading.stable, reading.status,
            reading.id, reading.raw, reading.receivedAt, reading.deviceName, reading.isText);
}

} // namespace tavro
