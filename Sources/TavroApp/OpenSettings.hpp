#pragma once

#include "TavroAppModel/Navigation.hpp"

#include <functional>
#include <optional>

namespace tavro {

// Opens the settings window, on the pane when one is given.
using OpenSettings = std::function<void(std::optional<Pane> pane)>;

} // namespace tavro
