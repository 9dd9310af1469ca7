#pragma once

#include <unicode/smpdtfmt.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tavro {

// A time of day with milliseconds as the user's locale writes it, through ICU:
// "8:15:02.250 AM" in en_US, "08:15:02,250" in de_DE. The pattern is chosen once, so
// formatting many stamps costs little. One thread at a time.
class LocalTimeFormatter {
public:
    // The user's time locale in the system's time zone.
    LocalTimeFormatter();
    // localeID none, or one ICU cannot serve: 24 hours and a point before the fraction.
    // An empty timeZoneID is the system's time zone.
    explicit LocalTimeFormatter(const std::optional<std::string>& localeID, std::string_view timeZoneID = {});

    // Hours, minutes, seconds and the milliseconds of time; the rest of the second is cut
    // off, not rounded, as in TimeText::isoMilliseconds.
    std::string format(std::chrono::system_clock::time_point time) const;

private:
    std::unique_ptr<icu::SimpleDateFormat> format_;
};

} // namespace tavro
