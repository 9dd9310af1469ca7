#include "TavroCore/SerialSettings.hpp"

namespace tavro {

namespace {

char parityLetter(Parity parity)
{
    switch (parity) {
    case Parity::even:
        return 'E';
    case Parity::odd:
        return 'O';
    case Parity::none:
        break;
    }
    return 'N';
}

} // namespace

std::string SerialSettings::summary() const
{
    return std::to_string(baudRate) + ' ' + std::to_string(dataBits) + parityLetter(parity) + std::to_string(stopBits);
}

void hashAppend(Hasher& hasher, const SerialSettings& settings)
{
    hashAll(hasher, settings.baudRate, settings.dataBits, settings.parity, settings.stopBits, settings.flowControl,
            settings.dtr, settings.rts, settings.interCharDelayMs);
}

} // namespace tavro
