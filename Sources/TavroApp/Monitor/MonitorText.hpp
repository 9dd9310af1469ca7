#pragma once

#include "TavroEngine/MonitorEntry.hpp"
#include "TavroEngine/MonitorKind.hpp"

#include <ranges>
#include <string>

// The words and lines of the traffic monitor, shared by its list and what it copies.
namespace tavro::MonitorText {

// "RX", "TX" and "—" in every language; "VALUE", "ERROR" and "INFO" through the text table.
std::string kindWord(MonitorKind kind);

// "2026-01-31T08:15:02.250Z INFO text": the UTC time with milliseconds, the kind word and
// the entry's text (never its hex rendering).
std::string copyLine(const MonitorEntry& entry);

// One copyLine() per entry, oldest first, joined by line feeds; none after the last.
template <std::ranges::input_range Entries>
std::string copyText(const Entries& entries)
{
    std::string text;
    for (const MonitorEntry& entry : entries) {
        if (!text.empty()) { // a line is never empty: it holds at least its kind word
            text += '\n';
        }
        text += copyLine(entry);
    }
    return text;
}

} // namespace tavro::MonitorText
