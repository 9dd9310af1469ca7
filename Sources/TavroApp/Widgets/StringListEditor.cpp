#include "TavroApp/Widgets/StringListEditor.hpp"

#include "TavroApp/Widgets/FieldText.hpp"
#include "TavroApp/Widgets/Symbols.hpp"
#include "TavroApp/Widgets/TextStyle.hpp"
#include "TavroApp/Widgets/LocText.hpp"

#include <QHBoxLayout>
#include <QToolButton>

namespace tavro {

StringListEditor::StringListEditor(QString placeholder, Write write, QWidget* parent)
    : QWidget(parent),
      placeholder_(std::move(placeholder)),
      write_(std::move(write)),
      rowColumn_(new QVBoxLayout),
      addButton_(new QPushButton(locText("Add Item")))
{
    setObjectName(QStringLiteral("stringListEditor"));
    addButton_->setObjectName(QStringLiteral("addItem"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    rowColumn_->setContentsMargins(0, 0, 0, 0);
    column->addLayout(rowColumn_);
    column->addWidget(addButton_, 0, Qt::AlignLeft);
    connect(addButton_, &QPushButton::clicked, this, &StringListEditor::appendItem);
}

void StringListEditor::setItems(Items items)
{
    items_ = std::move(items);
    while (rows_.size() > items_.size()) {
        // Later: the row's own remove button may be the one being pressed.
        rows_.back().widget->hide();
        rows_.back().widget->deleteLater();
        rows_.pop_back();
    }
    while (rows_.size() < items_.size()) {
        addRow();
    }
    for (std::size_t position = 0; position < rows_.size(); ++position) {
        FieldText::showText(rows_[position].field, items_[position].str());
    }
}

void StringListEditor::addRow()
{
    const std::size_t position = rows_.size();
    const QString suffix = QString::number(position);
    auto* widget = new QWidget;
    auto* field = new QLineEdit;
    field->setObjectName(QStringLiteral("item") + suffix);
    field->setPlaceholderText(placeholder_);
    TextStyle::makeMonospaced(field);
    auto* remove = new QToolButton;
    remove->setObjectName(QStringLiteral("removeItem") + suffix);
    remove->setIcon(Symbols::icon(Symbol::minusCircle));
    remove->setAutoRaise(true);
    auto* row = new QHBoxLayout(widget);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(field, 1);
    row->addWidget(remove);
    rowColumn_->addWidget(widget);
    connect(field, &QLineEdit::textEdited, this, [this, position](const QString& text) { edited(position, text); });
    connect(remove, &QToolButton::clicked, this, [this, position] { removeItem(position); });
    rows_.push_back({widget, field});
}

void StringListEditor::edited(std::size_t position, const QString& text)
{
    if (position >= items_.size()) {
        return;
    }
    Items items = items_;
    items[position] = Text(text.toStdString());
    commit(std::move(items));
}

void StringListEditor::removeItem(std::size_t position)
{
    if (position >= items_.size()) {
        return;
    }
    Items items = items_;
    items.erase(items.begin() + std::ptrdiff_t(position));
    commit(std::move(items));
}

void StringListEditor::appendItem()
{
    Items items = items_;
    items.emplace_back();
    commit(std::move(items));
    if (!rows_.empty()) {
        rows_.back().field->setFocus();
    }
}

void StringListEditor::commit(Items items)
{
    // Shown at once, so that the rows match the list whatever the host does with it.
    setItems(items);
    write_(std::move(items));
}

} // namespace tavro
