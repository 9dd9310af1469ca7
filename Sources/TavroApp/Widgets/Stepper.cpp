#include "TavroApp/Widgets/Stepper.hpp"

#include <QHBoxLayout>

#include <algorithm>

namespace tavro {

Stepper::Stepper(Label label, std::int64_t minimum, std::int64_t maximum, std::int64_t step, QWidget* parent)
    : QWidget(parent),
      label_(std::move(label)),
      minimum_(minimum),
      maximum_(maximum),
      step_(step),
      value_(minimum),
      text_(new QLabel),
      minus_(new QToolButton),
      plus_(new QToolButton)
{
    text_->setTextFormat(Qt::PlainText);
    minus_->setText(QStringLiteral("−"));
    plus_->setText(QStringLiteral("+"));
    minus_->setObjectName(QStringLiteral("minus"));
    plus_->setObjectName(QStringLiteral("plus"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(text_, 1);
    row->addWidget(minus_);
    row->addWidget(plus_);
    connect(minus_, &QToolButton::clicked, this, [this] { stepBy(-1); });
    connect(plus_, &QToolButton::clicked, this, [this] { stepBy(1); });
    refresh();
}

void Stepper::setValue(std::int64_t value)
{
    value_ = value;
    refresh();
}

void Stepper::stepBy(std::int64_t steps)
{
    // A stored value outside the bounds moves from the nearer bound; a step past the end
    // of the number range stops at the bound.
    const std::int64_t base = std::clamp(value_, minimum_, maximum_);
    std::int64_t moved = 0;
    if (__builtin_add_overflow(base, steps * step_, &moved)) {
        moved = steps > 0 ? maximum_ : minimum_;
    }
    const std::int64_t next = std::clamp(moved, minimum_, maximum_);
    if (next == value_) {
        return;
    }
    value_ = next;
    refresh();
    Q_EMIT activated(value_);
}

void Stepper::refresh()
{
    text_->setText(label_(value_));
    minus_->setEnabled(value_ > minimum_);
    plus_->setEnabled(value_ < maximum_);
}

} // namespace tavro
