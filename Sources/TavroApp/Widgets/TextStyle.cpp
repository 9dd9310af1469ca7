#include "TavroApp/Widgets/TextStyle.hpp"

#include <QFontDatabase>
#include <QGuiApplication>

namespace tavro::TextStyle {

namespace {

void scaleFont(QWidget* widget, qreal factor, bool bold)
{
    QFont font = widget->font();
    font.setPointSizeF(font.pointSizeF() * factor);
    font.setBold(bold);
    widget->setFont(font);
}

} // namespace

QColor color(Tone tone)
{
    switch (tone) {
    case Tone::secondary: return QGuiApplication::palette().color(QPalette::PlaceholderText);
    case Tone::error: return QColor(210, 40, 35);
    case Tone::warning: return QColor(230, 126, 0);
    case Tone::success: return QColor(40, 160, 70);
    case Tone::link: return QGuiApplication::palette().color(QPalette::Link);
    case Tone::primary: break;
    }
    return QGuiApplication::palette().color(QPalette::WindowText);
}

void setTone(QWidget* widget, Tone tone)
{
    QPalette palette = widget->palette();
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(role, color(tone));
    }
    widget->setPalette(palette);
}

void makeSmall(QWidget* widget)
{
    scaleFont(widget, 0.85, widget->font().bold());
}

void makeLarge(QWidget* widget, bool bold)
{
    scaleFont(widget, 1.5, bold);
}

void makeMonospaced(QWidget* widget)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(widget->font().pointSizeF());
    widget->setFont(font);
}

QLabel* plainLabel(const QString& objectName, bool wordWrap)
{
    auto* label = new QLabel;
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(wordWrap);
    return label;
}

} // namespace tavro::TextStyle
