#pragma once

#include "TavroCore/OutputFormatter.hpp"
#include "TavroCore/OutputRule.hpp"
#include "TavroCore/Reading.hpp"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tavro {

// A typing template cut once into literal text, key presses and placeholders, so that each
// reading only has its values filled in. The template is walked by user-perceived
// characters (extended grapheme clusters): "{name}" in any letter case presses a key or
// stands for a placeholder (value, unit, status, id, device, date, time, iso, n, raw);
// "\t" presses tab and "\n" return; everything else, unknown names included, is literal.
class OutputTemplate {
public:
    explicit OutputTemplate(std::string_view source);

    const std::string& source() const { return source_; }

    // Text pieces and key presses for the reading: literal text and placeholder texts in a
    // row form one text token, an empty one none. The date placeholders read the user's
    // locale and time zone at the moment of the call.
    std::vector<OutputToken> render(const Reading& reading, std::optional<std::int64_t> digits, DecimalOut decimal,
                                    std::int64_t counter, std::chrono::system_clock::time_point now) const;

private:
    enum class Placeholder { value, unit, status, id, device, date, time, iso, n, raw };
    using Part = std::variant<std::string, SpecialKey, Placeholder>;

    static std::optional<Placeholder> placeholderNamed(std::string_view name);
    static std::string placeholderText(Placeholder placeholder, const Reading& reading,
                                       std::optional<std::int64_t> digits, DecimalOut decimal, std::int64_t counter,
                                       std::chrono::system_clock::time_point now);

    std::string source_;
    std::vector<Part> parts_;
};

} // namespace tavro
