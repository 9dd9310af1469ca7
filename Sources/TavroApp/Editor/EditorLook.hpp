#pragma once

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QString>

// The few looks the editor tabs share: monospaced fields for byte strings and patterns,
// small grey help texts, and the colours of good, doubtful and failed results.
namespace tavro::EditorLook {

// The body font with fixed-width digits and letters.
QFont monospaced();

// Plain, wrapped text in a smaller font and the secondary text colour: help texts and
// notes. Caption is the smallest; callout a little larger.
QLabel* captionLabel(const QString& text);
QLabel* calloutLabel(const QString& text);

// Grey, as help texts are.
void setSecondary(QWidget* widget);
// The text colour of a label or button, for results and warnings.
void setTextColor(QWidget* widget, const QColor& color);

QColor goodColor();    // a stable reading
QColor warningColor(); // an unstable reading, a shortcut being recorded
QColor errorColor();   // a failed pattern, a device error, a destructive button

} // namespace tavro::EditorLook
