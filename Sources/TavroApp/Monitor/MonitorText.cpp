#include "TavroApp/Monitor/MonitorText.hpp"

#include "TavroCore/Loc.hpp"
#include "TavroCore/TimeText.hpp"

namespace tavro::MonitorText {

std::string kindWord(MonitorKind kind)
{
    switch (kind) {
    case MonitorKind::rx: return "RX";
    case MonitorKind::tx: return "TX";
    case MonitorKind::reading: return Loc::loc("VALUE");
    case MonitorKind::dropped: return "\u2014";
    case MonitorKind::error: return Loc::loc("ERROR");
    case MonitorKind::info: break;
    }
    return Loc::loc("INFO");
}

std::string copyLine(const MonitorEntry& entry)
{
    return TimeText::isoMilliseconds(entry.time) + ' ' + kindWord(entry.kind) + ' ' + entry.text;
}

} // namespace tavro::MonitorText
