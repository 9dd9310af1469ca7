#pragma once

#include "TavroCore/DeviceTemplate.hpp"

#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

// The "--render-site" mode: renders the documentation's pictures of the settings window,
// the monitor window and the add-device sheet with simulated instruments, in German, on
// Qt's offscreen platform. Everything it prints goes to its output; nothing is logged.
namespace tavro::SiteRenderer {

// What the renderer works with; the program uses the defaults, tests give their own.
struct Surroundings {
    std::ostream* out = &std::cout;
    std::function<std::vector<DeviceTemplate>()> templates;
    // Where the scene's temporary folder is made; empty: the system's temporary folder,
    // looked up only when a render needs it.
    std::filesystem::path temporaryParent;
};

// The mode's exit status for the program's arguments: 2 with the usage line when no
// folder follows "--render-site"; 1 with "Fehler: ..." on an error or when nothing was
// written; 0 with the written files' paths. Makes the QApplication when there is none.
int run(const std::vector<std::string>& arguments, const Surroundings& surroundings = {});

// Builds the scene, writes the six pictures into folder and returns their paths in order.
// Throws RenderError or the error of the failing file or simulator; the engine, the
// simulators and the temporary folder are gone on every way out.
std::vector<std::filesystem::path> render(const std::filesystem::path& folder, const Surroundings& surroundings);

} // namespace tavro::SiteRenderer
