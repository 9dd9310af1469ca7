#include "TavroApp/Editor/TabSupport.hpp"

#include "TavroApp/Editor/ListText.hpp"
#include "TavroApp/Widgets/FieldText.hpp"
#include "TavroApp/Widgets/FormPage.hpp"

namespace tavro::TabSupport {

void showList(QLineEdit* field, const std::vector<Text>& list, std::vector<Text> (*read)(std::string_view text))
{
    if (!field->hasFocus() || read(field->text().toStdString()) != list) {
        FieldText::showText(field, ListText::joined(list));
    }
}

QWidget* addRow(FormSection& section, const QString& label, QWidget* field)
{
    // Wider labels wrap at this width; a fixed width lets the form ask the label for its
    // height at the width it really gets.
    constexpr int widestLabel = 220;
    section.addRow(label, field);
    auto* caption = qobject_cast<QLabel*>(section.form()->labelForField(field));
    if (caption && caption->sizeHint().width() > widestLabel) {
        caption->setWordWrap(true);
        caption->setFixedWidth(widestLabel);
    }
    return field;
}

} // namespace tavro::TabSupport
