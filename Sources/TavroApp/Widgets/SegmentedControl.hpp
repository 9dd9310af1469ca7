#pragma once

#include <QButtonGroup>
#include <QStringList>
#include <QWidget>

namespace tavro {

// A row of exclusive choices. It may show no choice at all, for a stored value that is
// none of them. Only the user's click emits activated().
class SegmentedControl final : public QWidget {
    Q_OBJECT

public:
    explicit SegmentedControl(const QStringList& labels, QWidget* parent = nullptr);

    // -1 when no choice is shown.
    int currentIndex() const;
    // Shows the choice (-1 or out of range: none) without emitting anything.
    void setCurrentIndex(int index);
    // The button of a choice, for tests that click it.
    QAbstractButton* button(int index) const { return group_.button(index); }

Q_SIGNALS:
    void activated(int index);

private:
    QButtonGroup group_;
};

} // namespace tavro
