#pragma once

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
    // Scrolls the widget into view, also one that was just added, as soon as the event
    // loop has shown it.
    void reveal(QWidget* widget);

private:
    QWidget* content_;
};

// Texts and rows that the grouped forms share.
namespace Form {

// An explanation under a control: plain text, small, dimmed, wrapped.
QLabel* note(const QString& objectName, const QString& text);

// The widgets side by side, left-aligned, as one row of a section.
QWidget* row(std::initializer_list<QWidget*> widgets);
// The widgets side by side, pushed to the right.
QWidget* trailingRow(std::initializer_list<QWidget*> widgets);

} // namespace Form

} // namespace tavro
