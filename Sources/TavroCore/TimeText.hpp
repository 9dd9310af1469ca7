#pragma once

#include <chrono>
#include <ctime>
#include <string>

// Time stamps written with our own digits, so that no locale can change them.
namespace tavro::TimeText {

// value in decimal, with leading zeros up to width digits and "-" before a negative value.
void appendPadded(std::string& out, long long value, int width);

// yyyy-MM-dd of the calendar date in date.
void appendDate(std::string& out, const std::tm& date);

// "2024-05-01T09:30:12Z" in UTC, whole seconds: the {iso} of a typing template.
std::string isoSeconds(std::chrono::system_clock::time_point time);

// "2024-05-01T09:30:12.345Z" in UTC: the stamp of the application log, the CSV logs and
// the monitor's copied text. Milliseconds are cut off, not rounded, so a stamp never moves
// into the next second or day.
std::string isoMilliseconds(std::chrono::system_clock::time_point time);

} // namespace tavro::TimeText
