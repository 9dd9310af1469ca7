/*
 * Builds the display texts for readings: the value with its unit first, then fragments from the
 * text table, with the reason filled into the {why} placeholder.
 */
#include "TavroEngine/MonitorTexts.hpp"

#include "TavroCore/Loc.hpp"

namespace tavro::MonitorTexts {

std::string emitted(const Reading& reading)
{
    std::string text = textWithUnit(reading);
    if (!reading.stable) {
        text += Loc::loc(" (unstable)");
    }
    return text + Loc::loc(" → output");
}

std::string dropped(const Reading& reading, std::string_view why)
{
    return textWithUnit(reading) + Loc::loc(" ignored: {why}", {{"why", std::string(why)}});
}

} // namespace tavro::MonitorTexts
