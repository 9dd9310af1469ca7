#include "TavroApp/Settings/ProfileFile.hpp"

#include "TavroApp/Widgets/FileDialogs.hpp"
#include "TavroApp/Widgets/LocText.hpp"
#include "TavroCore/Loc.hpp"
#include "TavroCore/Unicode.hpp"
#include "TavroOutput/CSVLogger.hpp"

#include <exception>
#include <string>

namespace tavro::ProfileFile {

namespace {

// The text's characters from the start that fit into maxBytes bytes.
std::string cutToBytes(const std::string& text, std::size_t maxBytes)
{
    if (text.size() <= maxBytes) {
        return text;
    }
    std::size_t length = 0;
    for (const std::string_view character : graphemeClusters(text)) {
        if (length + character.size() > maxBytes) {
            break;
        }
        length += character.size();
    }
    return text.substr(0, length);
}

QString filter(const char* patterns)
{
    return locText("Device profiles") + QStringLiteral(" (") + QLatin1String(patterns) +
           QLatin1Char(')');
}

} // namespace

QString proposedName(const std::optional<std::string_view>& deviceName)
{
    const std::string base = deviceName ? CSVLogger::safeFileName(*deviceName) : std::string();
    QString stem = QString::fromStdString(cutToBytes(base, maxNameBytes - extension.size()));
    if (stem.trimmed().isEmpty()) {
        stem = locText("Devices");
    }
    return stem + QLatin1String(extension.data(), static_cast<qsizetype>(extension.size()));
}

QString saveFilter()
{
    return filter("*.qxtavro");
}

QString openFilter()
{
    return filter("*.qxtavro *.json");
}

void exportDevices(AppModel& model, const std::vector<Uuid>& ids, QWidget* parent)
{
    const auto first = ids.empty() ? std::nullopt : model.device(ids.front());
    const auto name = first ? std::optional<std::string_view>(first->name.str()) : std::nullopt;
    const auto file = FileDialogs::current().saveFile(parent, locText("Export Devices"),
                                                      proposedName(name), saveFilter());
    if (!file) {
        return;
    }
    try {
        model.exportDevices(ids, *file);
    } catch (const std::exception& error) {
        // Shown where a failed import is, so nobody takes a file for written that is not.
        model.setSaveError(Loc::loc("Export: {error}", {{"error", error.what()}}));
    }
}

void importDevices(AppModel& model, QWidget* parent)
{
    const auto file =
        FileDialogs::current().openFile(parent, locText("Import Devices"), openFilter());
    if (!file) {
        return;
    }
    try {
        model.importDevices(*file);
    } catch (const std::exception& error) {
        model.setSaveError(Loc::loc("Import: {error}", {{"error", error.what()}}));
    }
}

} // namespace tavro::ProfileFile
