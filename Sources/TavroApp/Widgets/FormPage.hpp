#pragma once

#include <QFormLayout>
#include <QGroupBox>
#include <QScrollArea>
#include <QString>

namespace tavro {

// One section of a grouped form: an optional header over labelled rows. A section with
// no visible row hides itself.
class FormSection final : public QGroupBox {
public:
    explicit FormSection(const QString& title, QWidget* parent = nullptr);

    // A row with a label in the label column; returns the field.
    QWidget* addRow(const QString& label, QWidget* field);
    // A row across both columns.
    QWidget* addRow(QWidget* widget);
    // Shows or hides the row that holds the widget (label included).
    void setRowVisible(QWidget* widget, bool visible);

    QFormLayout* form() const { return form_; }

private:
    void updateVisibility();

    QFormLayout* form_;
};

// A grouped form: sections one below the other in a scroll area, as the settings panes
// and the editor tabs are laid out.
class FormPage final : public QScrollArea {
public:
    explicit FormPage(QWidget* parent = nullptr);

    // Appends a section; an empty title gives a section without header.
    FormSection* addSection(const QString& title = {});

private:
    QWidget* content_;
};

} // namespace tavro
