#pragma once

#include <QLabel>

namespace tavro {

// One line of plain text that is shortened with "…" where it does not fit, instead of
// widening its row; the whole text is its tooltip.
class ElidedLabel final : public QLabel {
public:
    explicit ElidedLabel(Qt::TextElideMode mode, QWidget* parent = nullptr);

    void setFullText(const QString& text);

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Qt::TextElideMode mode_;
};

} // namespace tavro
