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

std::string isoMilliseconds(std::chrono::system_clock::time_point time)
{
    using Clock = std::chrono::system_clock;
    const auto milliseconds = std::chrono::floor<std::chrono::milliseconds>(time);
    const auto seconds = std::chrono::floor<std::chrono::seconds>(milliseconds);
    const std::time_t whole = Clock::to_time_t(seconds);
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
    out += '.';
    appendPadded(out, (milliseconds - seconds).count(), 3);
    out += 'Z';
    return out;
}

} // namespace tavro::TimeText
