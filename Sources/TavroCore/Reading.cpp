#include "TavroCore/Reading.hpp"

namespace tavro {

void hashAppend(Hasher& hasher, const Reading& reading)
{
    hashAll(hasher, reading.value, reading.text, reading.fractionDigits, reading.unit, reading.stable, reading.status,
            reading.id, reading.raw, reading.receivedAt, reading.deviceName, reading.isText);
}

std::string withUnit(std::string value, const Reading& reading)
{
    if (reading.unit) {
        value += ' ';
        value += reading.unit->str();
    }
    return value;
}

std::string textWithUnit(const Reading& reading)
{
    return withUnit(reading.text.str(), reading);
}

} // namespace tavro
