#pragma once

#include "TavroCore/Text.hpp"

#include <QLabel>
#include <QLineEdit>
#include <QString>

#include <algorithm>
#include <iterator>
#include <string_view>
#include <vector>

namespace tavro {

class FormSection;

// What the editor tabs share in building and syncing their controls.
namespace TabSupport {

// The position of the value among a picker's choices; -1 (no choice shown) when it is none
// of them.
template <class Choices, class Value>
int choiceIndex(const Choices& choices, const Value& value)
{
    const auto found = std::ranges::find(choices, value);
    return found == std::ranges::end(choices) ? -1 : static_cast<int>(std::ranges::distance(std::ranges::begin(choices), found));
}

// A list field shows the stored list, except while the user types a text that reads as
// that list already: "S, " on the way to "S, SD" stays.
void showList(QLineEdit* field, const std::vector<Text>& list, std::vector<Text> (*read)(std::string_view text));

// A row whose label may be long: it wraps instead of squeezing the field.
QWidget* addRow(FormSection& section, const QString& label, QWidget* field);

} // namespace TabSupport

} // namespace tavro
