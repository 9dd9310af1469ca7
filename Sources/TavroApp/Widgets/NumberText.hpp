#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <string_view>

// Whole numbers as the windows' number fields show and read them: plain decimal digits
// with an optional sign and no digit grouping, which reads the same in every language we
// ship. Never through functions that follow setlocale.
namespace tavro::NumberText {

// An optional "+" or "-", then one or more digits, nothing else. A text that does not fit
// in 64 bits is no number either: it neither wraps nor saturates.
std::optional<std::int64_t> readWholeNumber(std::string_view text);
std::optional<std::int64_t> readWholeNumber(const QString& text);

// The number in decimal digits, with "-" when negative.
QString wholeNumber(std::int64_t number);

} // namespace tavro::NumberText
