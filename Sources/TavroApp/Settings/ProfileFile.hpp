#pragma once

#include "TavroAppModel/AppModel.hpp"

#include <QString>
#include <QWidget>

#include <optional>
#include <string_view>
#include <vector>

namespace tavro::ProfileFile {

// Export files of device profiles end in ".qxtavro" in every language.
inline constexpr std::string_view extension = ".qxtavro";
// The longest file name most Linux file systems take, in bytes.
inline constexpr std::size_t maxNameBytes = 255;

// The file name an export proposes for the device of that name (none: no such device):
// the name made safe as the CSV logs make theirs, cut after the last whole character that
// fits, or "Devices" for a name that is empty or blank; then the extension.
QString proposedName(const std::optional<std::string_view>& deviceName);

// The save dialog's filter: profile files only.
QString saveFilter();
// The open dialog's filter: profile files and JSON files.
QString openFilter();

// Asks for a file and writes the profiles with these ids into it, proposing the first
// one's name. A failure becomes the model's save error "Export: ...".
void exportDevices(AppModel& model, const std::vector<Uuid>& ids, QWidget* parent);
// Asks for a file and appends its profiles, disabled. A failure becomes the model's save
// error "Import: ..." and changes nothing else.
void importDevices(AppModel& model, QWidget* parent);

} // namespace tavro::ProfileFile
