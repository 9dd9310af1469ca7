#pragma once

#include <QString>

#include <filesystem>
#include <functional>

namespace tavro {

// Hands a file or folder to the desktop's opener, which starts the application the desktop
// assigns to it. Returns at once; done runs once, later, on the main thread: opened is
// false when the opener is missing or says it could not open the path. The opener is
// xdg-open (xdg-utils), which reports what it did in its exit status; a test names another
// program. The opener starts with no signal blocked and every signal at its default,
// whatever this process blocks or ignores. Needs a QCoreApplication.
void openWithDesktop(const std::filesystem::path& path, std::function<void(bool opened)> done,
                     const QString& opener = QStringLiteral("xdg-open"));

} // namespace tavro
