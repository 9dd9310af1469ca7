#include "TavroEngine/DetectionHit.hpp"

namespace tavro {

std::string DetectionHit::id() const
{
    return template_.id.str() + serial.summary();
}

void hashAppend(Hasher& hasher, const DetectionHit& hit)
{
    hashAll(hasher, hit.template_, hit.serial, hit.sample);
}

} // namespace tavro
