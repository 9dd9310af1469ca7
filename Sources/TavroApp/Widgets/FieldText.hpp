#pragma once

#include <QLineEdit>

#include <cstdint>
#include <string>

// Shows a stored value in a field the user types into, without getting in the way of the
// typing: the text is replaced only when it does not already stand for the value, so the
// cursor stays where it is and a typed "+12" stays "+12".
namespace tavro::FieldText {

void showText(QLineEdit* field, const std::string& text);
void showWholeNumber(QLineEdit* field, std::int64_t number);

} // namespace tavro::FieldText
