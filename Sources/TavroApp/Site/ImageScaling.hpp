#pragma once

#include <filesystem>

namespace tavro {

// Scales the image file in place, keeping its proportions, so that its larger side is at
// most largestSide pixels; the file is replaced atomically. A file that is no image is
// left as it is. Throws RenderError when the scaled image cannot be written.
void downscale(const std::filesystem::path& file, int largestSide);

} // namespace tavro
