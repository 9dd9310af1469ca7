#include "TavroEngine/MonitorTexts.hpp"

#include "TavroCore/Loc.hpp"

namespace tavro::MonitorTexts {

namespace {

std::string valueWithUnit(const Reading& reading)
{
    std::string text = reading.text.str();
    if (reading.unit) {
        text += ' ';
        text += reading.unit->str();
    }
    return text;
}

} // namespace

std::string emitted(const Reading& reading)
{
    std::string text = valueWithUnit(reading);
    if (!reading.stable) {
        text += Loc::loc(" (unstable)");
    }
    return text + Loc::loc(" → output");
}

std::string dropped(const Reading& reading, std::string_view why)
{
    return valueWithUnit(reading) + Loc::loc(" ignored: {why}", {{"why", std::string(why)}});
}

} // namespace tavro::MonitorTexts
