#pragma once

#include <QComboBox>

namespace tavro {

// A pop-up picker whose current choice, where it does not fit, shows its beginning and
// ends in "…" instead of being cut off mid-letter. Its tooltip shows the whole choice.
class ElidingComboBox final : public QComboBox {
    Q_OBJECT

public:
    using QComboBox::QComboBox;

    // The current choice as it is drawn now.
    QString shownText() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QString elided(const QStyleOptionComboBox& option) const;
};

} // namespace tavro
