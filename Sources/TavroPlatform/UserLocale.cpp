/*
 * Finds the user's locale for numbers or dates and asks ICU for its decimal separator. POSIX names
 * from the environment and from the override pass through the same conversion, so "C" means no
 * locale in both. The override sits behind a mutex and is checked before the environment.
 */
#include "TavroPlatform/UserLocale.hpp"

#include "TavroPlatform/Environment.hpp"

#include <unicode/dcfmtsym.h>
#include <unicode/locid.h>

#include <mutex>

namespace tavro {

namespace {

std::mutex overrideMutex;
// Outer optional: whether an override is set; inner: the locale it selects, if any.
std::optional<std::optional<std::string>> localeOverride;

} // namespace

UserLocaleEnvironment UserLocaleEnvironment::fromProcess()
{
    return {environmentVariable("LC_ALL").value_or(""), environmentVariable("LC_NUMERIC").value_or(""), environmentVariable("LC_TIME").value_or(""),
            environmentVariable("LANG").value_or("")};
}

std::optional<std::string> icuLocaleID(std::string_view posixName)
{
    // Cut before the comparison, so "C.UTF-8" is recognised as "C". Without a dot or at sign the
    // whole name is kept.
    const std::string_view name = posixName.substr(0, posixName.find_first_of(".@"));
    if (name.empty() || name == "C" || name == "POSIX") {
        return std::nullopt;
    }
    return std::string(name);
}

std::optional<std::string> userLocaleID(const UserLocaleEnvironment& environment, LocaleCategory category)
{
    const std::string& own = category == LocaleCategory::numeric ? environment.lcNumeric : environment.lcTime;
    // An empty variable counts as unset; the first set one decides, "C" included.
    for (const auto* value : {&environment.lcAll, &own, &environment.lang}) {
        if (!value->empty()) {
            // Returns even when the result is empty: LC_ALL=C with LANG=de_DE.UTF-8 selects no
            // locale instead of falling through to German.
            return icuLocaleID(*value);
        }
    }
    return std::nullopt;
}

std::optional<std::string> userLocaleID(LocaleCategory category)
{
    {
        std::lock_guard lock(overrideMutex);
        if (localeOverride) {
            return *localeOverride;
        }
    }
    return userLocaleID(UserLocaleEnvironment::fromProcess(), category);
}

void setUserLocaleOverride(std::optional<std::string> locale)
{
    std::lock_guard lock(overrideMutex);
    if (locale) {
        // For "C" this stores a set override with no locale inside, so later lookups return none
        // without reading the environment.
        localeOverride = icuLocaleID(*locale);
    } else {
        localeOverride.reset();
    }
}

std::string decimalSeparator(const std::optional<std::string>& localeID)
{
    if (!localeID) {
        return ".";
    }
    const icu::Locale locale(localeID->c_str());
    if (locale.isBogus()) {
        return ".";
    }
    UErrorCode status = U_ZERO_ERROR;
    const icu::DecimalFormatSymbols symbols(locale, status);
    // ICU reports a fallback to more general locale data as a warning, which is not a failure
    // here, so those symbols are used.
    if (U_FAILURE(status)) {
        return ".";
    }
    std::string separator;
    // The result is UTF-8 and may take more than one byte, so callers must not treat it as a
    // single char.
    symbols.getSymbol(icu::DecimalFormatSymbols::kDecimalSeparatorSymbol).toUTF8String(separator);
    return separator.empty() ? "." : separator;
}

std::string decimalSeparator()
{
    return decimalSeparator(userLocaleID(LocaleCategory::numeric));
}

} // namespace tavro
