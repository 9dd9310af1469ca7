#pragma once

#include <stdexcept>
#include <string>

namespace tavro {

// A failure of the documentation renderer, described in German like everything it prints.
class RenderError : public std::runtime_error {
public:
    explicit RenderError(const std::string& description) : std::runtime_error(description) {}

    // "Vorlage mettler-mtsics fehlt"
    static RenderError missingTemplate(const std::string& id) { return RenderError("Vorlage " + id + " fehlt"); }
};

} // namespace tavro
