#pragma once

#include "TavroCore/DeviceTemplate.hpp"
#include "TavroCore/Hash.hpp"
#include "TavroCore/SerialSettings.hpp"

#include <string>

namespace tavro {

// A template that turned a capture on a port into a reading, with the line settings of
// that capture (the template's own with the speed of the pass that found it) and the
// frame that gave the reading. Made only by automatic detection.
struct DetectionHit {
    DeviceTemplate template_;
    SerialSettings serial;
    // The frame in the visible escape notation.
    std::string sample;

    // The template's id directly followed by the settings' summary, such as
    // "generic-number9600 8N1"; identifies the hit in lists.
    std::string id() const;

    friend bool operator==(const DetectionHit&, const DetectionHit&) = default;
};

void hashAppend(Hasher& hasher, const DetectionHit& hit);

} // namespace tavro
