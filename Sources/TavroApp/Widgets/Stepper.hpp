#pragma once

#include <QLabel>
#include <QToolButton>
#include <QWidget>

#include <cstdint>
#include <functional>

namespace tavro {

// A value with its label ("Pause: 5 ms") and a minus and a plus button that move it by one
// step within its bounds. Only a press emits activated(), with the new value.
class Stepper final : public QWidget {
    Q_OBJECT

public:
    using Label = std::function<QString(std::int64_t value)>;

    Stepper(Label label, std::int64_t minimum, std::int64_t maximum, std::int64_t step = 1, QWidget* parent = nullptr);

    std::int64_t value() const { return value_; }
    // Shows the value as it is, also outside the bounds, without emitting anything.
    void setValue(std::int64_t value);

    QToolButton* minusButton() const { return minus_; }
    QToolButton* plusButton() const { return plus_; }

Q_SIGNALS:
    void activated(std::int64_t value);

private:
    void stepBy(std::int64_t steps);
    void refresh();

    Label label_;
    std::int64_t minimum_, maximum_, step_;
    std::int64_t value_;
    QLabel* text_;
    QToolButton* minus_;
    QToolButton* plus_;
};

} // namespace tavro
