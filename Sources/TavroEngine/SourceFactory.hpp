#pragma once

#include "TavroCore/SerialSettings.hpp"
#include "TavroCore/SourceKind.hpp"
#include "TavroSerial/ByteSource.hpp"

#include <functional>
#include <memory>
#include <string>

namespace tavro {

// Makes the byte source of one connection attempt. path is the serial path to open (after
// resolution and aliasing), or "host:port" for a TCP source, which connects to the kind's
// host and port. Tests hand in fakes.
using SourceFactory = std::function<std::shared_ptr<ByteSource>(const SourceKind& kind, const std::string& path,
                                                                const SerialSettings& settings)>;

// A SerialPort on path for a serial kind, a TCPSource for a TCP kind.
std::shared_ptr<ByteSource> makeByteSource(const SourceKind& kind, const std::string& path,
                                           const SerialSettings& settings);

} // namespace tavro
