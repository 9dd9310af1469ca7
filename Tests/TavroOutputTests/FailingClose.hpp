#pragma once

#include <filesystem>

namespace tavro::test {

// While it lives, closing a descriptor of the file at path closes it and then reports EIO,
// as a network file system does for a write that it could only send at the close. The
// test executable is linked with --wrap=close, so this reaches the close() calls of the
// code under test and nothing in the system's libraries.
class FailingClose {
public:
    explicit FailingClose(const std::filesystem::path& path);
    ~FailingClose();
    FailingClose(const FailingClose&) = delete;
    FailingClose& operator=(const FailingClose&) = delete;
};

} // namespace tavro::test
