#pragma once

#include "TavroCore/DeviceProfile.hpp"
#include "TavroCore/Hash.hpp"
#include "TavroCore/Text.hpp"

#include <cstdint>
#include <string_view>
#include <vector>

namespace tavro {

// The content of a profile export file (extension "qxtavro").
// ProfileExport{.devices = ...} is what an export writes.
struct ProfileExport {
    static constexpr std::string_view currentFormat = "qx-tavro-profiles";
    static constexpr std::int64_t currentVersion = 1;

    // Written as above; any text and any integer are accepted on reading.
    Text format{currentFormat};
    std::int64_t version = currentVersion;
    std::vector<DeviceProfile> devices;

    friend bool operator==(const ProfileExport&, const ProfileExport&) = default;
};

void hashAppend(Hasher& hasher, const ProfileExport& exported);

} // namespace tavro
