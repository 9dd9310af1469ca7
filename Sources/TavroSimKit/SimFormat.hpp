#pragma once

#include "TavroSimKit/WeightState.hpp"

#include <cstddef>
#include <string>
#include <string_view>

// Building blocks of the instruments' fixed-width lines. Widths count characters, and
// every text they get here is ASCII.
namespace tavro::SimFormat {

// Blanks in front up to width; a longer text is used whole.
std::string rightAligned(std::string_view text, std::size_t width);

// The first three characters, or the text padded with blanks to three.
std::string unitField(std::string_view unit);

// printf's "%0<width>.<decimals>f" of a magnitude: zeros in front up to width (blanks
// for infinity and not-a-number, as printf does).
std::string zeroFilled(double magnitude, int decimals, std::size_t width);

// "-" below zero, else "+"; negative zero counts as not negative.
std::string_view plusMinus(double value);

// The weight read at the current time.
WeightState::Reading readNow(const WeightState& state);

} // namespace tavro::SimFormat
