#include "TavroCore/TemplateLibrary.hpp"

#include "TavroCore/DeviceTemplateCoding.hpp"
#include "TavroCore/JsonReader.hpp"

#include <algorithm>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <system_error>
#include <utility>

#ifndef TAVRO_BUNDLE_INSTALL_DIR
#error "TAVRO_BUNDLE_INSTALL_DIR must name the installed data folder (<prefix>/share/qx-tavro)"
#endif

namespace tavro::TemplateLibrary {

namespace {

namespace fs = std::filesystem;

constexpr const char* bundleName = "QXTavro_TavroCore.bundle";

std::optional<std::string> readFile(const fs::path& path)
{
    std::error_code error;
    // A folder named like a template file cannot be read as one.
    if (!fs::is_regular_file(path, error)) {
        return std::nullopt;
    }
    std::ifstream stream(path, std::ios::binary);
    if (!stream) {
        return std::nullopt;
    }
    std::ostringstream contents;
    contents << stream.rdbuf();
    if (stream.bad()) {
        return std::nullopt;
    }
    return std::move(contents).str();
}

std::optional<DeviceTemplate> readTemplate(const fs::path& path)
{
    const auto text = readFile(path);
    if (!text) {
        return std::nullopt;
    }
    try {
        const auto document = readJson(*text);
        return decode<DeviceTemplate>(document);
    } catch (const std::exception&) {
        // Syntax or decoding errors: this file is left out, the others still load.
        return std::nullopt;
    }
}

} // namespace

std::vector<fs::path> bundleCandidates()
{
    std::vector<fs::path> candidates;
    std::error_code error;
    const auto executable = fs::read_symlink("/proc/self/exe", error);
    if (!error) {
        candidates.push_back(executable.parent_path() / bundleName);
    }
    candidates.push_back(fs::path(TAVRO_BUNDLE_INSTALL_DIR) / bundleName);
    return candidates;
}

std::optional<fs::path> locateBundle(const std::vector<fs::path>& candidates, std::ostream& report)
{
    for (const auto& candidate : candidates) {
        std::error_code error;
        if (fs::is_directory(candidate, error)) {
            return candidate;
        }
    }
    // Stopping the whole application here would also take away the devices the user has
    // already set up, which need no template.
    std::string looked;
    for (const auto& candidate : candidates) {
        looked += looked.empty() ? "" : ", ";
        looked += candidate.string();
    }
    report << "qx Tavro: unable to find bundle named QXTavro_TavroCore (looked in " << looked
           << "); no device templates are available. The installation is incomplete.\n";
    return std::nullopt;
}

const std::optional<fs::path>& bundleFolder()
{
    static const std::optional<fs::path> folder = locateBundle(bundleCandidates(), std::cerr);
    return folder;
}

std::vector<DeviceTemplate> builtIn()
{
    const auto& bundle = bundleFolder();
    if (!bundle) {
        return {};
    }
    return load(*bundle / "Templates");
}

std::vector<DeviceTemplate> load(const fs::path& folder)
{
    std::vector<fs::path> files;
    std::error_code error;
    fs::directory_iterator entries(folder, error);
    if (error) {
        return {};
    }
    for (const auto end = fs::directory_iterator(); entries != end;) {
        if (entries->path().extension() == ".json") {
            files.push_back(entries->path());
        }
        entries.increment(error);
        if (error) {
            return {};
        }
    }
    // The listing's order is the file system's; by name it is the same on every machine,
    // which keeps templates with equal manufacturer and name in a fixed order.
    std::sort(files.begin(), files.end());

    std::vector<DeviceTemplate> templates;
    for (const auto& file : files) {
        if (auto deviceTemplate = readTemplate(file)) {
            templates.push_back(std::move(*deviceTemplate));
        }
    }
    sort(templates);
    return templates;
}

void sort(std::vector<DeviceTemplate>& templates)
{
    struct Keyed {
        std::string manufacturer;
        std::string name;
        DeviceTemplate deviceTemplate;
    };
    // Normalised once per template, not per comparison. UTF-8 compared byte by byte as
    // unsigned values orders like the scalar values it encodes.
    std::vector<Keyed> keyed;
    keyed.reserve(templates.size());
    for (auto& deviceTemplate : templates) {
        keyed.push_back({nfc(deviceTemplate.manufacturer.str()), nfc(deviceTemplate.name.str()),
                         std::move(deviceTemplate)});
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& lhs, const Keyed& rhs) {
        if (lhs.manufacturer != rhs.manufacturer) {
            return lhs.manufacturer < rhs.manufacturer;
        }
        return lhs.name < rhs.name;
    });
    templates.clear();
    for (auto& entry : keyed) {
        templates.push_back(std::move(entry.deviceTemplate));
    }
}

} // namespace tavro::TemplateLibrary
