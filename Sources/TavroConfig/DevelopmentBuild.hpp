#pragma once

#include <string_view>

namespace tavro {

// True in a development build: every build type but Release, RelWithDebInfo and
// MinSizeRel (set by the build through TAVRO_DEVELOPMENT_BUILD). A development build keeps
// its configuration in a folder of its own, so trying a build never touches the user's
// real devices.
bool isDevelopmentBuild();

// The application's identity on the desktop: "qx.tavro", or "qx.tavro.dev" in a
// development build, so that a development build runs beside the installed program.
std::string_view bundleIdentifier();

} // namespace tavro
