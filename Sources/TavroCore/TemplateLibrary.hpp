#pragma once

#include "TavroCore/DeviceTemplate.hpp"

#include <filesystem>
#include <optional>
#include <ostream>
#include <vector>

// The device templates delivered with the application: one JSON file per template in the
// folder Templates of the resource bundle QXTavro_TavroCore.bundle. Nothing is cached
// but the bundle's location; every call reads the files afresh.
namespace tavro::TemplateLibrary {

// Where the resource bundle may be, in order: beside the running executable, then in the
// installation's data folder (<prefix>/share/qx-tavro).
std::vector<std::filesystem::path> bundleCandidates();

// The first candidate that is a folder. When none is, the installation is broken: the
// reason, naming the bundle and the places looked in, goes to report and the result is
// empty, so that the application still runs its configured devices without templates.
std::optional<std::filesystem::path> locateBundle(const std::vector<std::filesystem::path>& candidates,
                                                  std::ostream& report);

// The resource bundle's folder, located once per process among bundleCandidates(), with
// a missing bundle reported on standard error.
const std::optional<std::filesystem::path>& bundleFolder();

// The templates of the bundle's Templates folder, sorted as by sort(). Never fails: an
// empty list when there is no bundle, no such folder, or no readable template in it.
std::vector<DeviceTemplate> builtIn();

// The templates of one folder, sorted as by sort(). Only entries whose name ends in
// ".json" (lower case) are read; a file that cannot be read or decoded is skipped
// silently, the others still load. A folder that is missing or cannot be listed gives an
// empty list.
std::vector<DeviceTemplate> load(const std::filesystem::path& folder);

// Stable, by manufacturer and then by name, each compared as Unicode scalar values after
// canonical composition: case-sensitive, no locale ("Zeta" before "alpha"), a prefix
// before the longer text, the empty manufacturer first.
void sort(std::vector<DeviceTemplate>& templates);

} // namespace tavro::TemplateLibrary
