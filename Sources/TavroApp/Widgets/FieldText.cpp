#include "TavroApp/Widgets/FieldText.hpp"

#include "TavroApp/Widgets/NumberText.hpp"

namespace tavro::FieldText {

void showText(QLineEdit* field, const std::string& text)
{
    const QString shown = QString::fromStdString(text);
    if (field->text() != shown) {
        field->setText(shown);
    }
}

void showWholeNumber(QLineEdit* field, std::int64_t number)
{
    if (NumberText::readWholeNumber(field->text()) != number) {
        field->setText(NumberText::wholeNumber(number));
    }
}

} // namespace tavro::FieldText
