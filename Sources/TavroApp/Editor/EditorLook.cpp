#include "TavroApp/Editor/EditorLook.hpp"

#include <QFontDatabase>
#include <QPalette>

namespace tavro::EditorLook {

namespace {

QLabel* secondaryLabel(const QString& text, qreal scale)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * scale);
    label->setFont(font);
    setSecondary(label);
    return label;
}

} // namespace

QFont monospaced()
{
    return QFontDatabase::systemFont(QFontDatabase::FixedFont);
}

QLabel* captionLabel(const QString& text)
{
    return secondaryLabel(text, 0.85);
}

QLabel* calloutLabel(const QString& text)
{
    return secondaryLabel(text, 0.93);
}

void setSecondary(QWidget* widget)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, palette.color(QPalette::PlaceholderText));
    widget->setPalette(palette);
}

void setTextColor(QWidget* widget, const QColor& color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::ButtonText, color);
    widget->setPalette(palette);
}

QColor goodColor()
{
    return {36, 138, 61};
}

QColor warningColor()
{
    return {204, 102, 0};
}

QColor errorColor()
{
    return {215, 0, 21};
}

} // namespace tavro::EditorLook
