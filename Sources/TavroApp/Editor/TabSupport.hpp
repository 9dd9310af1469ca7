#pragma once

#include "TavroCore/Text.hpp"

#include <QLabel>
#include <QLineEdit>
#include <QString>

#include <string_view>
#include <vector>

namespace tavro {

class FormSection;

// What the editor tabs share in building and syncing their controls.
namespace TabSupport {

// A grey note in small type, wrapped over as many lines as it needs: help texts, notes.
QLabel* note(const QString& objectName, const QString& text);

// A list field shows the stored list, except while the user types a text that reads as
// that list already: "S, " on the way to "S, SD" stays.
void showList(QLineEdit* field, const std::vector<Text>& list, std::vector<Text> (*read)(std::string_view text));

// A row whose label may be long: it wraps instead of squeezing the field.
QWidget* addRow(FormSection& section, const QString& label, QWidget* field);

} // namespace TabSupport

} // namespace tavro
