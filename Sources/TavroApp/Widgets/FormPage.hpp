#pragma once

#include <QColor>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QScrollArea>
#include <QString>

#include <initializer_list>

namespace tavro {

// One section of a grouped form: an optional header over labelled rows. A section with
// no visible row hides itself.
class FormSection final : public QGroupBox {
    Q_OBJECT

public:
    explicit FormSection(const QString& title, QWidget* parent = nullptr);

    // A row with a label in the label column; returns the field.
    QWidget* addRow(const QString& label, QWidget* field);
    // A row across both columns.
    QWidget* addRow(QWidget* widget);
    // Shows or hides the row that holds the widget (label included).
    void setRowVisible(QWidget* widget, bool visible);
    // Removes the row that holds the widget and deletes its widgets.
    void removeRow(QWidget* widget);

    QFormLayout* form() const { return form_; }

private:
    void updateVisibility();

    QFormLayout* form_;
};

// A grouped form: sections one below the other in a scroll area, as the settings panes
// and the editor tabs are laid out.
class FormPage final : public QScrollArea {
    Q_OBJECT

public:
    explicit FormPage(QWidget* parent = nullptr);

    // Appends a section; an empty title gives a section without header.
    FormSection* addSection(const QString& title = {});

private:
    QWidget* content_;
};

// The texts and rows that the grouped forms share. Every text is plain text.
namespace Form {

enum class Tone {
    note,    // small and dimmed: explanations under a control
    error,   // red: what failed
    warning, // orange: what needs the user's attention
};

// A label that wraps over as many lines as it needs.
QLabel* text(const QString& text, Tone tone);
// The colour of a tone's text, and of the symbols that go with it ("granted" is green).
QColor errorColor();
QColor warningColor();
QColor successColor();

// The widgets side by side, left-aligned, as one row of a section.
QWidget* row(std::initializer_list<QWidget*> widgets);
// The widgets side by side, pushed to the right.
QWidget* trailingRow(std::initializer_list<QWidget*> widgets);

} // namespace Form

} // namespace tavro
