#pragma once

#include "TavroSimKit/SimModel.hpp"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tavro::SimModels {

// x in fixed-point notation with exactly that many decimals, as printf's "%.<n>f" writes
// it in the C locale: a point whatever the process locale, a minus for negative values
// (negative zero included), no grouping, no exponent. Decimals below 0 count as 0, above
// 100 as 100.
std::string fmt(double x, int decimals);

// Every model, a new list on each call, in a fixed order: generic, mtsics, pm, toledo,
// sartorius16, sartorius22, ohaus, ohausScout, kern, and, radwag, mitutoyo, uwave, ph,
// scanner.
std::vector<std::unique_ptr<SimModel>> all();

// The model whose id is exactly this text (case-sensitive); null when there is none.
std::unique_ptr<SimModel> named(std::string_view id);

} // namespace tavro::SimModels
