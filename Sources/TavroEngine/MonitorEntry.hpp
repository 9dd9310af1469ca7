#pragma once

#include "TavroCore/Hash.hpp"
#include "TavroEngine/MonitorKind.hpp"
#include "TavroPlatform/Bytes.hpp"
#include "TavroPlatform/Uuid.hpp"

#include <chrono>
#include <string>

namespace tavro {

// One line of a device's traffic monitor: a received chunk, a sent command, a parsed or
// dropped frame, an error or the connection message. Every entry made without an id
// draws a new random one, which identifies it in lists:
//   MonitorEntry{.time = now, .kind = MonitorKind::rx, .bytes = chunk, .text = Escapes::visible(chunk)}
struct MonitorEntry {
    Uuid id = Uuid::random();
    // Wall-clock time the entry was made.
    std::chrono::system_clock::time_point time;
    MonitorKind kind = MonitorKind::info;
    // The raw bytes the entry is about; may be empty.
    Bytes bytes;
    // The display text.
    std::string text;

    friend bool operator==(const MonitorEntry&, const MonitorEntry&) = default;
};

void hashAppend(Hasher& hasher, const MonitorEntry& entry);

} // namespace tavro
