#pragma once

#include "TavroConfig/GeneralSettings.hpp"
#include "TavroCore/DeviceProfile.hpp"
#include "TavroCore/Hash.hpp"

#include <cstdint>
#include <vector>

namespace tavro {

// The whole configuration: the devices in the user's order and the general settings.
// AppConfig{.devices = ..., .general = ...} is a configuration of the current version.
// Equality covers every field, so two configurations that differ only in the order of
// their devices differ.
struct AppConfig {
    static constexpr std::int64_t currentVersion = 1;

    // The file's format version: taken as read and written back unchanged.
    std::int64_t version = currentVersion;
    std::vector<DeviceProfile> devices;
    GeneralSettings general;

    friend bool operator==(const AppConfig&, const AppConfig&) = default;
};

void hashAppend(Hasher& hasher, const AppConfig& config);

} // namespace tavro
