#pragma once

#include "TavroCore/Text.hpp"

#include <QLineEdit>
#include <QString>

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tavro {

class FormSection;

// What the editor tabs share in building and syncing their controls.
namespace TabSupport {

// A text of the text table, with its placeholders filled.
QString text(std::string_view key);
QString text(std::string_view key, const std::map<std::string, std::string>& values);

// A data text as the title of a button or group box: "&" doubled, so that it shows and
// makes no mnemonic.
QString title(const std::string& data);

// Shows the text unless the field shows it already, so that an edit the field has just
// sent back keeps its cursor and selection.
void show(QLineEdit* field, const QString& text);

// A list field shows the stored list, except while the user types a text that reads as
// that list already: "S, " on the way to "S, SD" stays.
void showList(QLineEdit* field, const std::vector<Text>& list, std::vector<Text> (*read)(std::string_view text));

// A row whose label may be long: it wraps instead of squeezing the field.
QWidget* addRow(FormSection& section, const QString& label, QWidget* field);

} // namespace TabSupport

} // namespace tavro
