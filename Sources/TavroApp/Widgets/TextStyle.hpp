#pragma once

#include <QColor>
#include <QLabel>
#include <QWidget>

// The few text styles of the windows beyond the plain one: dimmed secondary text, red
// errors, orange warnings, green confirmations, links, and smaller, larger or fixed-width
// type.
namespace tavro::TextStyle {

enum class Tone {
    primary,
    secondary, // dimmed: hints, notes, a value that is not settled yet
    error,     // red: what failed, a destructive action
    warning,   // orange
    success,   // green
    link,      // the palette's link colour, for buttons that read as links
};

// The tone's colour, also for the symbols that go with a text.
QColor color(Tone tone);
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
