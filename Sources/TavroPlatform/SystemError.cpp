#include "TavroPlatform/SystemError.hpp"

#include <cstring>

namespace tavro {

namespace {

// Both strerror_r flavours, so the build does not depend on which one glibc picks.
[[maybe_unused]] const char* pickText(const char* text, const char*)
{
    return text;
}

[[maybe_unused]] const char* pickText(int status, const char* buffer)
{
    return status == 0 ? buffer : "Unknown error";
}

} // namespace

std::string systemErrorText(int error)
{
    char buffer[256] = {};
    return pickText(::strerror_r(error, buffer, sizeof buffer), buffer);
}

} // namespace tavro
