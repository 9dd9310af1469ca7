#include "TavroCore/SourceKind.hpp"

namespace tavro {

void hashAppend(Hasher& hasher, const PortMatch& match)
{
    hashAll(hasher, match.vendorID, match.productID, match.serialNumber);
}

void hashAppend(Hasher& hasher, const SourceKind::Serial& serial)
{
    hashAll(hasher, serial.path, serial.match);
}

void hashAppend(Hasher& hasher, const SourceKind::TCP& tcp)
{
    hashAll(hasher, tcp.host, tcp.port);
}

void hashAppend(Hasher& hasher, const SourceKind& source)
{
    hashAppend(hasher, source.value);
}

} // namespace tavro
