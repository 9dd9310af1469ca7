#include "TavroCore/LocalTimeFormatter.hpp"

#include "TavroPlatform/UserLocale.hpp"

#include <unicode/dtptngen.h>
#include <unicode/timezone.h>

namespace tavro {

namespace {

// Hour in the locale's cycle (with its AM/PM marker where it has one), minutes, seconds
// and three fraction digits.
constexpr char16_t skeleton[] = u"jmmssSSS";
// Without a locale: 24 hours and a point, as ISO 8601 writes a time.
constexpr char16_t neutralPattern[] = u"HH:mm:ss.SSS";

std::unique_ptr<icu::SimpleDateFormat> makeFormat(const icu::UnicodeString& pattern, const icu::Locale& locale)
{
    UErrorCode status = U_ZERO_ERROR;
    auto format = std::make_unique<icu::SimpleDateFormat>(pattern, locale, status);
    return U_SUCCESS(status) ? std::move(format) : nullptr;
}

std::unique_ptr<icu::SimpleDateFormat> makeLocaleFormat(const icu::Locale& locale)
{
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(locale, status));
    if (U_FAILURE(status)) {
        return nullptr;
    }
    const icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString(skeleton), status);
    return U_SUCCESS(status) ? makeFormat(pattern, locale) : nullptr;
}

} // namespace

LocalTimeFormatter::LocalTimeFormatter() : LocalTimeFormatter(userLocaleID(LocaleCategory::time)) {}

LocalTimeFormatter::LocalTimeFormatter(const std::optional<std::string>& localeID, std::string_view timeZoneID)
{
    if (localeID) {
        format_ = makeLocaleFormat(icu::Locale(localeID->c_str()));
    }
    if (!format_) {
        format_ = makeFormat(icu::UnicodeString(neutralPattern), icu::Locale::getRoot());
    }
    if (format_ && !timeZoneID.empty()) {
        format_->adoptTimeZone(icu::TimeZone::createTimeZone(
            icu::UnicodeString::fromUTF8(icu::StringPiece(timeZoneID.data(), static_cast<std::int32_t>(timeZoneID.size())))));
    }
}

std::string LocalTimeFormatter::format(std::chrono::system_clock::time_point time) const
{
    if (!format_) {
        return {};
    }
    const auto milliseconds = std::chrono::floor<std::chrono::milliseconds>(time).time_since_epoch().count();
    icu::UnicodeString text;
    format_->format(static_cast<UDate>(milliseconds), text);
    std::string out;
    return text.toUTF8String(out);
}

} // namespace tavro
