#include "TavroCore/OutputFormatter.hpp"

#include "TavroCore/Escapes.hpp"
#include "TavroCore/TextReplace.hpp"
#include "TavroCore/Unicode.hpp"
#include "TavroPlatform/UserLocale.hpp"

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/simpletz.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <charconv>
#include <ctime>
#include <memory>

namespace tavro {

std::string_view previewSymbol(SpecialKey key)
{
    switch (key) {
    case SpecialKey::tab: return "\u21E5";
    case SpecialKey::enter:
    case SpecialKey::return_: return "\u23CE";
    case SpecialKey::down: return "\u2193";
    case SpecialKey::up: return "\u2191";
    case SpecialKey::left: return "\u2190";
    case SpecialKey::right: return "\u2192";
    case SpecialKey::esc: return "\u238B";
    case SpecialKey::space: return "\u2423";
    }
    return {};
}

void hashAppend(Hasher& hasher, SpecialKey key)
{
    hasher.bytes(rawValue(key));
}

void hashAppend(Hasher& hasher, const OutputToken::Text& token)
{
    hashAppend(hasher, token.text);
}

void hashAppend(Hasher& hasher, const OutputToken::Key& token)
{
    hashAppend(hasher, token.key);
}

void hashAppend(Hasher& hasher, const OutputToken& token)
{
    hashAppend(hasher, token.value);
}

namespace OutputFormatter {

namespace {

using Clock = std::chrono::system_clock;

// Longer than any key or placeholder name, so longer texts between braces are not looked up.
constexpr std::size_t longestName = 16;

bool isCharacter(std::string_view cluster, char c)
{
    return cluster.size() == 1 && cluster.front() == c;
}

std::string toUTF8(const icu::UnicodeString& text)
{
    std::string result;
    text.toUTF8String(result);
    return result;
}

template <class Integer>
void appendInteger(std::string& out, Integer value, int width = 0)
{
    char buffer[24];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    const auto length = static_cast<int>(end - buffer);
    if (length < width) {
        out.append(static_cast<std::size_t>(width - length), '0');
    }
    out.append(buffer, end);
}

// "2024-03-05T14:07:09Z": whole seconds in UTC.
std::string isoText(Clock::time_point now)
{
    const std::time_t seconds = Clock::to_time_t(std::chrono::floor<std::chrono::seconds>(now));
    std::tm utc{};
    if (!gmtime_r(&seconds, &utc)) {
        return {};
    }
    std::string out;
    const auto year = static_cast<long long>(utc.tm_year) + 1900;
    if (year < 0) {
        out += '-';
    }
    appendInteger(out, year < 0 ? -year : year, 4);
    for (const auto& [separator, field] : {std::pair{'-', utc.tm_mon + 1}, {'-', utc.tm_mday}, {'T', utc.tm_hour},
                                           {':', utc.tm_min}, {':', utc.tm_sec}}) {
        out += separator;
        appendInteger(out, field, 2);
    }
    out += 'Z';
    return out;
}

enum class DateStyle { shortDate, mediumTime };

// The time in the user's locale for dates and in the local time zone. The zone is taken from
// the C library at this very moment (TZ or /etc/localtime), because ICU keeps the zone it
// saw first for the life of the process.
std::string localizedText(Clock::time_point now, DateStyle style)
{
    const auto localeID = userLocaleID(LocaleCategory::time).value_or("en_US_POSIX");
    const icu::Locale locale(localeID.c_str());
    std::unique_ptr<icu::DateFormat> format(
        style == DateStyle::shortDate ? icu::DateFormat::createDateInstance(icu::DateFormat::kShort, locale)
                                      : icu::DateFormat::createTimeInstance(icu::DateFormat::kMedium, locale));
    if (!format) {
        return {};
    }
    const std::time_t seconds = Clock::to_time_t(std::chrono::floor<std::chrono::seconds>(now));
    std::tm local{};
    const long offsetSeconds = localtime_r(&seconds, &local) ? local.tm_gmtoff : 0;
    format->adoptTimeZone(new icu::SimpleTimeZone(static_cast<int32_t>(offsetSeconds * 1000), "local"));
    const UDate date = std::chrono::duration<double, std::milli>(now.time_since_epoch()).count();
    icu::UnicodeString text;
    format->format(date, text);
    return toUTF8(text);
}

std::string rawText(const Bytes& raw)
{
    Bytes kept;
    kept.reserve(raw.size());
    std::copy_if(raw.begin(), raw.end(), std::back_inserter(kept), [](std::uint8_t byte) { return byte >= 0x20; });
    return Escapes::latin1(kept);
}

std::optional<std::string> placeholder(std::string_view name, const Reading& reading,
                                       std::optional<std::int64_t> digits, DecimalOut decimal,
                                       std::int64_t counter, Clock::time_point now)
{
    const auto optionalText = [](const std::optional<Text>& text) { return text ? text->str() : std::string(); };
    if (name == "value") {
        return value(reading, digits, separator(decimal));
    }
    if (name == "unit") {
        return optionalText(reading.unit);
    }
    if (name == "status") {
        return optionalText(reading.status);
    }
    if (name == "id") {
        return optionalText(reading.id);
    }
    if (name == "device") {
        return reading.deviceName.str();
    }
    if (name == "date") {
        return localizedText(now, DateStyle::shortDate);
    }
    if (name == "time") {
        return localizedText(now, DateStyle::mediumTime);
    }
    if (name == "iso") {
        return isoText(now);
    }
    if (name == "n") {
        std::string text;
        appendInteger(text, counter);
        return text;
    }
    if (name == "raw") {
        return rawText(reading.raw);
    }
    return std::nullopt;
}

} // namespace

std::string plain(const Decimal& value, std::int64_t digits)
{
    const int wanted = static_cast<int>(std::clamp<std::int64_t>(digits, 0, maxDigits));
    Decimal base = value;
    if (value.fractionDigits() > wanted) {
        // Dropping digits always fits; a zero result is never negative, so no "-0".
        if (const auto rounded = value.rounded(wanted)) {
            base = *rounded;
        }
    }
    // Padding is done on the text: appending zeros to the coefficient could exceed its
    // 38 digits for a large value with many digits asked.
    std::string text = base.text();
    const int missing = wanted - base.fractionDigits();
    if (missing > 0) {
        if (base.fractionDigits() == 0) {
            text += '.';
        }
        text.append(static_cast<std::size_t>(missing), '0');
    }
    return text;
}

std::string value(const Reading& reading, std::optional<std::int64_t> digits, std::string_view separator)
{
    if (reading.isText) {
        return reading.text.str();
    }
    std::string text = digits ? plain(reading.value, *digits) : reading.text.str();
    if (separator != ".") {
        text = replaceAll(std::move(text), ".", separator);
    }
    return text;
}

std::string separator(DecimalOut decimal)
{
    switch (decimal) {
    case DecimalOut::dot: return ".";
    case DecimalOut::comma: return ",";
    case DecimalOut::system: break;
    }
    return decimalSeparator();
}

std::vector<OutputToken> render(std::string_view template_, const Reading& reading,
                                std::optional<std::int64_t> digits, DecimalOut decimal, std::int64_t counter,
                                Clock::time_point now)
{
    const auto chars = graphemeClusters(template_);
    const std::size_t count = chars.size();

    std::vector<OutputToken> tokens;
    tokens.reserve(4); // a value and a key or two, typically
    std::string current;
    const auto pressKey = [&](SpecialKey key) {
        if (!current.empty()) {
            tokens.push_back(OutputToken::Text{std::move(current)});
            current.clear();
        }
        tokens.push_back(OutputToken::Key{key});
    };

    for (std::size_t i = 0; i < count;) {
        const std::string_view c = chars[i];
        if (isCharacter(c, '{')) {
            // No name is longer than longestName, so the closing brace is sought no further;
            // a run of unclosed braces then stays linear.
            const std::size_t limit = std::min(count, i + 2 + longestName);
            std::size_t close = i + 1;
            while (close < limit && !isCharacter(chars[close], '}')) {
                ++close;
            }
            if (close < limit) {
                const char* nameBegin = c.data() + c.size();
                const std::string name = lowercased(std::string_view(nameBegin, static_cast<std::size_t>(chars[close].data() - nameBegin)));
                if (const auto key = fromRawValue<SpecialKey>(name)) {
                    pressKey(*key);
                    i = close + 1;
                    continue;
                }
                if (const auto text = placeholder(name, reading, digits, decimal, counter, now)) {
                    current += *text;
                    i = close + 1;
                    continue;
                }
            }
        } else if (isCharacter(c, '\\') && i + 1 < count && (isCharacter(chars[i + 1], 't') || isCharacter(chars[i + 1], 'n'))) {
            pressKey(isCharacter(chars[i + 1], 't') ? SpecialKey::tab : SpecialKey::return_);
            i += 2;
            continue;
        }
        current += c;
        ++i;
    }
    if (!current.empty()) {
        tokens.push_back(OutputToken::Text{std::move(current)});
    }
    return tokens;
}

std::string preview(const std::vector<OutputToken>& tokens)
{
    std::string text;
    for (const auto& token : tokens) {
        if (const auto* piece = token.text()) {
            text += piece->text.str();
        } else if (const auto* key = token.key()) {
            text += previewSymbol(key->key);
        }
    }
    return text;
}

} // namespace OutputFormatter

} // namespace tavro
