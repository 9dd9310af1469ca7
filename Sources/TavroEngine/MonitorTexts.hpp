#pragma once

#include "TavroCore/Reading.hpp"

#include <string>
#include <string_view>

// Display texts of the monitor entries about readings, through the text table.
namespace tavro::MonitorTexts {

// "12.5 g (unstable) → output": the reading's text, a blank and the unit when it has one,
// the unstable mark when it is not stable, then the output arrow.
std::string emitted(const Reading& reading);

// "12.5 g ignored: unchanged": the reading's text, a blank and the unit when it has one,
// then the filter's reason.
std::string dropped(const Reading& reading, std::string_view why);

} // namespace tavro::MonitorTexts
