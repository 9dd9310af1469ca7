#pragma once

#include "TavroCore/Text.hpp"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>
#include <vector>

namespace tavro {

// Edits a list of short texts in place: a field and a remove button per item, and "Add
// Item" below. Rows stand for positions, so removing an item moves the later texts up a
// row. The texts are taken as they are: nothing is checked, trimmed or dropped, empty
// items included. Every edit hands the whole new list to the host's write callback; the
// host shows what it keeps with setItems().
class StringListEditor final : public QWidget {
public:
    using Items = std::vector<Text>;
    using Write = std::function<void(Items items)>;

    // placeholder is shown as given in every empty field.
    StringListEditor(QString placeholder, Write write, QWidget* parent = nullptr);

    // Shows the items without writing anything. Rows are only made or removed when the
    // number of items changes; a field whose text is already the item keeps its cursor.
    void setItems(Items items);

private:
    struct Row {
        QWidget* widget;
        QLineEdit* field;
    };

    void addRow();
    void edited(std::size_t position, const QString& text);
    void removeItem(std::size_t position);
    void appendItem();
    void commit(Items items);

    QString placeholder_;
    Write write_;
    Items items_;
    std::vector<Row> rows_;
    QVBoxLayout* rowColumn_;
    QPushButton* addButton_;
};

} // namespace tavro
