#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace tavro {

// One step from a document's root towards a value: an object key or an array index.
using CodingKey = std::variant<std::string, std::size_t>;
using CodingPath = std::vector<CodingKey>;

// "devices[0].source.type"; empty for the root.
std::string pathText(const CodingPath& path);

// A stored JSON value that cannot be read as the type asked for. what() reads
// "description (at devices[0].source.type)", or only the description at the root.
class DecodingError : public std::runtime_error {
public:
    enum class Kind {
        keyNotFound,   // a required key is missing
        valueNotFound, // a required key holds null
        typeMismatch,  // a value of the wrong JSON kind
        dataCorrupted, // the right kind but an unusable value: out of range, unknown case, bad UUID
    };

    DecodingError(Kind kind, CodingPath path, std::string description);

    Kind kind() const { return kind_; }
    // From the document's root to the offending key, that key included.
    const CodingPath& path() const { return path_; }
    const std::string& description() const { return description_; }

private:
    Kind kind_;
    CodingPath path_;
    std::string description_;
};

} // namespace tavro
