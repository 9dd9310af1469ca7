#include "TavroApp/Widgets/SegmentedControl.hpp"

#include "TavroApp/Widgets/LocText.hpp"

#include <QHBoxLayout>
#include <QToolButton>

namespace tavro {

SegmentedControl::SegmentedControl(const QStringList& labels, QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (int index = 0; index < labels.size(); ++index) {
        auto* button = new QToolButton;
        button->setText(literalButtonText(labels[index]));
        button->setCheckable(true);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        group_.addButton(button, index);
        row->addWidget(button);
    }
    row->addStretch(1);
    group_.setExclusive(true);
    connect(&group_, &QButtonGroup::idClicked, this, &SegmentedControl::activated);
}

int SegmentedControl::currentIndex() const
{
    return group_.checkedId();
}

void SegmentedControl::setCurrentIndex(int index)
{
    if (QAbstractButton* button = group_.button(index)) {
        button->setChecked(true);
        return;
    }
    // An exclusive group keeps one button checked; let go of it for the moment.
    group_.setExclusive(false);
    for (QAbstractButton* button : group_.buttons()) {
        button->setChecked(false);
    }
    group_.setExclusive(true);
}

} // namespace tavro
