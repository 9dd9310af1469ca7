#pragma once

namespace tavro {

// Whether the X display named by DISPLAY can be opened now and offers the XTEST extension,
// which synthetic key events need. Opens and closes its own connection; it never prompts.
bool xTestAvailable();

} // namespace tavro
