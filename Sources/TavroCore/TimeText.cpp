#include "TavroCore/TimeText.hpp"

#include <charconv>

namespace tavro::TimeText {

void appendPadded(std::string& out, long long value, int width)
{
    if (value < 0) {
        out += '-';
        value = -value;
    }
    char buffer[24];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    if (const auto length = static_cast<int>(end - buffer); length < width) {
        out.append(static_cast<std::size_t>(width - length), '0');
    }
    out.append(buffer, end);
}

void appendDate(std::string& out, const std::tm& date)
{
    appendPadded(out, static_cast<long long>(date.tm_year) + 1900, 4);
    out += '-';
    appendPadded(out, date.tm_mon + 1, 2);
    out += '-';
    appendPadded(out, date.tm_mday, 2);
}

namespace {

// "2024-05-01T09:30:12" of the whole seconds in UTC; nothing for a time the calendar
// cannot hold.
std::string utcSeconds(std::chrono::sys_seconds seconds)
{
    const std::time_t whole = std::chrono::system_clock::to_time_t(seconds);
    std::tm utc{};
    if (!gmtime_r(&whole, &utc)) {
        return {};
    }
    std::string out;
    appendDate(out, utc);
    out += 'T';
    appendPadded(out, utc.tm_hour, 2);
    out += ':';
    appendPadded(out, utc.tm_min, 2);
    out += ':';
    appendPadded(out, utc.tm_sec, 2);
    return out;
}

} // namespace

std::string isoSeconds(std::chrono::system_clock::time_point time)
{
    std::string out = utcSeconds(std::chrono::floor<std::chrono::seconds>(time));
    if (!out.empty()) {
        out += 'Z';
    }
    return out;
}

std::string isoMilliseconds(std::chrono::system_clock::time_point time)
{
    const auto milliseconds = std::chrono::floor<std::chrono::milliseconds>(time);
    const auto seconds = std::chrono::floor<std::chrono::seconds>(milliseconds);
    std::string out = utcSeconds(seconds);
    if (!out.empty()) {
        out += '.';
        appendPadded(out, (milliseconds - seconds).count(), 3);
        out += 'Z';
    }
    return out;
}

} // namespace tavro::TimeText
