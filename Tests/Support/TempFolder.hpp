#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tavro::test {

// A fresh folder under the system's temporary folder, removed with everything in it.
// Throws std::runtime_error when it cannot be made.
class TempFolder {
public:
    // The folder's name is the prefix and a unique ending, so that leftovers show whose they are.
    explicit TempFolder(std::string_view prefix = "tavro");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// The whole file, as bytes; what there is of it when it does not open (nothing).
std::string readText(const std::filesystem::path& path);
// Replaces the file with text, as bytes.
void writeText(const std::filesystem::path& path, const std::string& text);
// The names in a folder, sorted.
std::vector<std::string> namesIn(const std::filesystem::path& folder);

} // namespace tavro::test
