#pragma once

#include <QLabel>
#include <QWidget>

// The few text styles of the windows beyond the plain one: dimmed secondary text, orange
// warnings, green confirmations, red failures, links, and smaller, larger or fixed-width type.
namespace tavro::TextStyle {

enum class Tone {
    primary,
    secondary, // dimmed: hints, notes, a value that is not settled yet
    warning,   // orange
    success,   // green
    failure,   // red: an error, a destructive action
    link,      // the palette's link colour, for buttons that read as links
};

// The widget's text colour; primary gives the palette's own back.
void setTone(QWidget* widget, Tone tone);

// Type a step smaller than the widget's font, for notes and captions.
void makeSmall(QWidget* widget);
// Type for titles and headline values.
void makeLarge(QWidget* widget, bool bold);
// The fixed-width type in which paths and commands are shown.
void makeMonospaced(QWidget* widget);

// A label that shows its text as it is, never as rich text: for data and for notes.
QLabel* plainLabel(const QString& objectName, bool wordWrap = false);

} // namespace tavro::TextStyle
