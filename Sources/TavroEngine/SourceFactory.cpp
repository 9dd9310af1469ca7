/*
 * Chooses the source by kind: TCP details supply host and port, leaving path and settings unused;
 * otherwise both go to a serial port.
 */
#include "TavroEngine/SourceFactory.hpp"

#include "TavroSerial/SerialPort.hpp"
#include "TavroSerial/TCPSource.hpp"

namespace tavro {

std::shared_ptr<ByteSource> makeByteSource(const SourceKind& kind, const std::string& path,
                                           const SerialSettings& settings)
{
    if (const auto* tcp = kind.tcp()) {
        return TCPSource::create(tcp->host.str(), tcp->port);
    }
    return SerialPort::create(path, settings);
}

} // namespace tavro
