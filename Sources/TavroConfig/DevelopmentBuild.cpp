/*
 * Turns a build macro into a compile-time answer, false when undefined or 0, and picks the
 * identity to match.
 */
#include "TavroConfig/DevelopmentBuild.hpp"

namespace tavro {

bool isDevelopmentBuild()
{
#if defined(TAVRO_DEVELOPMENT_BUILD) && TAVRO_DEVELOPMENT_BUILD
    return true;
#else
    return false;
#endif
}

std::string_view bundleIdentifier()
{
    return isDevelopmentBuild() ? "qx.tavro.dev" : "qx.tavro";
}

} // namespace tavro
