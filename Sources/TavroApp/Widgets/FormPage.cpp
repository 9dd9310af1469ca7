#include "TavroApp/Widgets/FormPage.hpp"

#include "TavroApp/Widgets/TextStyle.hpp"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace tavro {

FormSection::FormSection(const QString& title, QWidget* parent) : QGroupBox(title, parent), form_(new QFormLayout(this))
{
    form_->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form_->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    form_->setRowWrapPolicy(QFormLayout::DontWrapRows);
    setHidden(true); // until it gets a row
}

QWidget* FormSection::addRow(const QString& label, QWidget* field)
{
    auto* caption = new QLabel(label);
    caption->setTextFormat(Qt::PlainText);
    form_->addRow(caption, field);
    updateVisibility();
    return field;
}

QWidget* FormSection::addRow(QWidget* widget)
{
    form_->addRow(widget);
    updateVisibility();
    return widget;
}

void FormSection::setRowVisible(QWidget* widget, bool visible)
{
    form_->setRowVisible(widget, visible);
    updateVisibility();
}

void FormSection::removeRow(QWidget* widget)
{
    form_->removeRow(widget);
    updateVisibility();
}

void FormSection::updateVisibility()
{
    bool anyVisible = false;
    for (int row = 0; row < form_->rowCount() && !anyVisible; ++row) {
        for (const auto role : {QFormLayout::FieldRole, QFormLayout::SpanningRole}) {
            if (const QLayoutItem* item = form_->itemAt(row, role); item && item->widget()) {
                anyVisible = anyVisible || !item->widget()->isHidden();
            }
        }
    }
    setHidden(!anyVisible);
}

FormPage::FormPage(QWidget* parent) : QScrollArea(parent), content_(new QWidget)
{
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    auto* column = new QVBoxLayout(content_);
    column->addStretch(1);
    setWidget(content_);
}

FormSection* FormPage::addSection(const QString& title)
{
    auto* column = static_cast<QVBoxLayout*>(content_->layout());
    auto* section = new FormSection(title);
    column->insertWidget(column->count() - 1, section);
    return section;
}

void FormPage::reveal(QWidget* widget)
{
    // Rows just added are shown by the event loop, and their layouts run there too: the
    // scroll waits for the one and runs the other, inner layouts first, as each tells the
    // one around it its new size; then the scroll area fits itself to the form.
    QTimer::singleShot(0, widget, [this, widget] {
        const QList<QWidget*> inner = content_->findChildren<QWidget*>();
        for (auto child = inner.crbegin(); child != inner.crend(); ++child) {
            if (QLayout* layout = (*child)->layout()) {
                layout->activate();
            }
        }
        content_->layout()->activate();
        QEvent relayout(QEvent::LayoutRequest);
        QCoreApplication::sendEvent(this, &relayout);
        ensureWidgetVisible(widget);
    });
}

namespace Form {

namespace {

QWidget* buttonsRow(std::initializer_list<QWidget*> widgets, bool trailing)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    if (trailing) {
        layout->addStretch(1);
    }
    for (QWidget* widget : widgets) {
        layout->addWidget(widget);
    }
    if (!trailing) {
        layout->addStretch(1);
    }
    return row;
}

} // namespace

QLabel* note(const QString& objectName, const QString& text)
{
    auto* label = TextStyle::plainLabel(objectName, true);
    TextStyle::setTone(label, TextStyle::Tone::secondary);
    TextStyle::makeSmall(label);
    label->setText(text);
    return label;
}

QWidget* row(std::initializer_list<QWidget*> widgets)
{
    return buttonsRow(widgets, false);
}

QWidget* trailingRow(std::initializer_list<QWidget*> widgets)
{
    return buttonsRow(widgets, true);
}

} // namespace Form

} // namespace tavro
