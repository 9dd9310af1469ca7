#pragma once

#include "TavroCore/Enumeration.hpp"

#include <array>
#include <string_view>
#include <utility>

namespace tavro {

// What a traffic-monitor entry is about. Held in memory only, never stored.
enum class MonitorKind { rx, tx, reading, dropped, error, info };

template <>
struct EnumerationCases<MonitorKind> {
    static constexpr std::array cases{
        std::pair{MonitorKind::rx, std::string_view("rx")},
        std::pair{MonitorKind::tx, std::string_view("tx")},
        std::pair{MonitorKind::reading, std::string_view("reading")},
        std::pair{MonitorKind::dropped, std::string_view("dropped")},
        std::pair{MonitorKind::error, std::string_view("error")},
        std::pair{MonitorKind::info, std::string_view("info")},
    };
};

} // namespace tavro
