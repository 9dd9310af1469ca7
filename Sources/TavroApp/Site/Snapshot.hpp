#pragma once

#include <QSize>
#include <QWidget>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>

namespace tavro {

// Lays the view out at size (device-independent pixels) over the window colour, lets the
// program run for a moment (and until `until` holds, at most for timeout), and writes it
// as an RGBA PNG at two pixels per point to file, replacing a file there. The view is
// dropped afterwards. Throws RenderError.
std::filesystem::path snapshot(std::unique_ptr<QWidget> view, QSize size, const std::filesystem::path& file,
                               const std::function<bool()>& until = {},
                               std::chrono::milliseconds timeout = std::chrono::milliseconds(0));

} // namespace tavro
