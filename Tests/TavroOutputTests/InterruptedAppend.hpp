#pragma once

#include <filesystem>
#include <string>

namespace tavro::test {

// While it lives, the next write to the file at path writes only the first half of its
// bytes, another writer's bytes land right after them, and the write after that fails
// with ENOSPC: a disk that fills up while a program on another machine appends to the
// same file, where there are no locks to keep the two apart. The test executable is
// linked with --wrap=write, so this reaches the write() calls of the code under test and
// nothing in the system's libraries.
class InterruptedAppend {
public:
    InterruptedAppend(const std::filesystem::path& path, std::string othersBytes);
    ~InterruptedAppend();
    InterruptedAppend(const InterruptedAppend&) = delete;
    InterruptedAppend& operator=(const InterruptedAppend&) = delete;
};

} // namespace tavro::test
