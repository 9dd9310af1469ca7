#pragma once

#include <string>

namespace tavro {

// The system's text for an error number (strerror), safe to call from any thread.
std::string systemErrorText(int error);

} // namespace tavro
