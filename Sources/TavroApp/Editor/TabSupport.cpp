#include "TavroApp/Editor/TabSupport.hpp"

#include "TavroApp/Editor/ListText.hpp"
#include "TavroApp/Widgets/FormPage.hpp"
#include "TavroCore/Loc.hpp"

#include <QLabel>

namespace tavro::TabSupport {

QString text(std::string_view key)
{
    return QString::fromStdString(Loc::loc(key));
}

QString text(std::string_view key, const std::map<std::string, std::string>& values)
{
    return QString::fromStdString(Loc::loc(key, values));
}

QString title(const std::string& data)
{
    return QString::fromStdString(data).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

void show(QLineEdit* field, const QString& text)
{
    if (field->text() != text) {
        field->setText(text);
    }
}

void showList(QLineEdit* field, const std::vector<Text>& list, std::vector<Text> (*read)(std::string_view text))
{
    if (!field->hasFocus() || read(field->text().toStdString()) != list) {
        show(field, QString::fromStdString(ListText::joined(list)));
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
