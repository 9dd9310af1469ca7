/*
 * Checks that LocalTimeFormatter turns a point in time into a time of day with milliseconds, given
 * a locale and a time zone.
 */
#include "TavroCore/LocalTimeFormatter.hpp"

#include <gtest/gtest.h>

namespace tavro {
namespace {

using namespace std::chrono_literals;
using Time = std::chrono::system_clock::time_point;

// 2026-01-31T08:15:02.250Z
constexpr Time morning{1'769'847'302'250ms};

TEST(LocalTimeFormatter, WritesTheTimeOfDayAsTheLocaleDoes)
{
    // The locale decides on 12 or 24 hours and on point or comma; without one, 24 hours and a
    // point are used. Adding 749.999 ms to 02.250 gives 02.999999, which must read 02,999 and not
    // 03,000. U+202F is the narrow no-break space before AM and PM.
    const struct {
        std::optional<std::string> locale;
        const char* zone;
        Time time;
        const char* expected;
    } cases[] = {
        {"en_US", "UTC", morning, "8:15:02.250\u202FAM"},
        {"en_US", "UTC", morning + 12h, "8:15:02.250\u202FPM"},
        {"de_DE", "UTC", morning, "08:15:02,250"},
        {"de_DE", "Europe/Berlin", morning, "09:15:02,250"},
        {"en_GB", "UTC", morning + 12h, "20:15:02.250"},
        {std::nullopt, "UTC", morning, "08:15:02.250"},
        // The rest of a millisecond is cut off, so a stamp never moves into the next second.
        {"de_DE", "UTC", morning + 749ms + 999us, "08:15:02,999"},
        {"de_DE", "UTC", Time{} + 999us, "00:00:00,000"},
    };
    for (const auto& [locale, zone, time, expected] : cases) {
        SCOPED_TRACE(locale.value_or("(none)") + " " + zone);
        EXPECT_EQ(LocalTimeFormatter(locale, zone).format(time), expected);
    }
}

} // namespace
} // namespace tavro
