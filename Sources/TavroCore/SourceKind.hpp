#pragma once

#include "TavroCore/Hash.hpp"
#include "TavroCore/Text.hpp"

#include <cstdint>
#include <optional>
#include <variant>

namespace tavro {

// The USB identity of a serial adapter; a port matches when it agrees with every
// criterion that is present.
struct PortMatch {
    std::optional<std::int64_t> vendorID;
    std::optional<std::int64_t> productID;
    std::optional<Text> serialNumber;

    bool isEmpty() const { return !vendorID && !productID && !serialNumber; }

    friend bool operator==(const PortMatch&, const PortMatch&) = default;
};

// Where a device's bytes come from: a serial device file, or a TCP server.
struct SourceKind {
    struct Serial {
        Text path;
        // Finds the port again by its USB identity when its path changes.
        std::optional<PortMatch> match;

        friend bool operator==(const Serial&, const Serial&) = default;
    };
    struct TCP {
        Text host;
        std::int64_t port = 0;

        friend bool operator==(const TCP&, const TCP&) = default;
    };

    SourceKind(Serial serial) : value(std::move(serial)) {}
    SourceKind(TCP tcp) : value(std::move(tcp)) {}

    const Serial* serial() const { return std::get_if<Serial>(&value); }
    const TCP* tcp() const { return std::get_if<TCP>(&value); }

    std::variant<Serial, TCP> value;

    friend bool operator==(const SourceKind&, const SourceKind&) = default;
};

void hashAppend(Hasher& hasher, const PortMatch& match);
void hashAppend(Hasher& hasher, const SourceKind::Serial& serial);
void hashAppend(Hasher& hasher, const SourceKind::TCP& tcp);
void hashAppend(Hasher& hasher, const SourceKind& source);

} // namespace tavro
