#include "TavroCore/OutputFormatter.hpp"

#include "TavroCore/OutputTemplate.hpp"
#include "TavroCore/TextReplace.hpp"
#include "TavroPlatform/UserLocale.hpp"

#include <algorithm>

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
                                std::chrono::system_clock::time_point now)
{
    return OutputTemplate(template_).render(reading, digits, decimal, counter, now);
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
