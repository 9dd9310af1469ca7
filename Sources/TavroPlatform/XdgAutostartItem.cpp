#include "TavroPlatform/XdgAutostartItem.hpp"

#include "TavroPlatform/OwnedFd.hpp"
#include "TavroPlatform/SystemError.hpp"
#include "TavroPlatform/WriteAll.hpp"

#include <fcntl.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <system_error>
#include <utility>

namespace tavro {

namespace {

std::string trimmed(std::string_view text)
{
    const auto begin = text.find_first_not_of(" \t\r");
    if (begin == std::string_view::npos) {
        return {};
    }
    const auto end = text.find_last_not_of(" \t\r");
    return std::string(text.substr(begin, end - begin + 1));
}

bool saysHidden(std::istream& entry)
{
    std::string line;
    while (std::getline(entry, line)) {
        const auto equals = line.find('=');
        if (equals != std::string::npos && trimmed(std::string_view(line).substr(0, equals)) == "Hidden") {
            return trimmed(std::string_view(line).substr(equals + 1)) == "true";
        }
    }
    return false;
}

} // namespace

LoginItemError::LoginItemError(std::string action, std::filesystem::path path, int error)
    : std::runtime_error(action + " " + path.string() + ": " + systemErrorText(error)),
      action_(std::move(action)),
      path_(std::move(path)),
      error_(error)
{
}

XdgAutostartItem::XdgAutostartItem(std::filesystem::path entryFile, std::filesystem::path program, std::string name)
    : entryFile_(std::move(entryFile)), program_(std::move(program)), name_(std::move(name))
{
}

std::filesystem::path XdgAutostartItem::entryFile(const std::filesystem::path& configHome, bool developmentBuild)
{
    return configHome / "autostart" / (developmentBuild ? "qx-tavro-dev.desktop" : "qx-tavro.desktop");
}

std::string XdgAutostartItem::execValue(std::string_view program)
{
    // Quoting: inside double quotes, ", `, $ and \ take a backslash. Always quoted, which
    // the rules allow, so no character of the path can split it.
    std::string quoted = "\"";
    for (const char character : program) {
        if (character == '"' || character == '`' || character == '$' || character == '\\') {
            quoted += '\\';
        }
        if (character == '%') {
            quoted += '%';
        }
        quoted += character;
    }
    quoted += '"';

    // Then the escapes of every string value, which a reader undoes first.
    std::string value;
    for (const char character : quoted) {
        switch (character) {
        case '\\': value += "\\\\"; break;
        case '\n': value += "\\n"; break;
        case '\t': value += "\\t"; break;
        case '\r': value += "\\r"; break;
        default: value += character;
        }
    }
    return value;
}

bool XdgAutostartItem::isEnabled()
{
    std::ifstream entry(entryFile_);
    return entry.is_open() && !saysHidden(entry);
}

void XdgAutostartItem::registerItem()
{
    std::error_code folderError;
    std::filesystem::create_directories(entryFile_.parent_path(), folderError);
    if (folderError) {
        throw LoginItemError("Could not create the folder {path}", entryFile_.parent_path(), folderError.value());
    }
    std::ostringstream text;
    text << "[Desktop Entry]\n"
         << "Type=Application\n"
         << "Name=" << name_ << "\n"
         << "Exec=" << execValue(program_.string()) << "\n"
         << "Terminal=false\n"
         << "X-GNOME-Autostart-enabled=true\n";
    const OwnedFd file(::open(entryFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (!file.isOpen()) {
        throw LoginItemError("Could not write {path}", entryFile_, errno);
    }
    if (const int error = writeAll(file.get(), text.view())) {
        throw LoginItemError("Could not write {path}", entryFile_, error);
    }
}

void XdgAutostartItem::unregisterItem()
{
    std::error_code error;
    std::filesystem::remove(entryFile_, error);
    if (error) {
        throw LoginItemError("Could not remove {path}", entryFile_, error.value());
    }
}

} // namespace tavro
