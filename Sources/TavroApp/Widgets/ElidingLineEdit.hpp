#pragma once

#include <QLineEdit>

namespace tavro {

// A text field that, while the user is not editing in it, shows its text from the
// beginning and ends what does not fit in "…", where a plain field shows the part around
// its cursor. Its tooltip shows the whole text.
class ElidingLineEdit final : public QLineEdit {
    Q_OBJECT

public:
    using QLineEdit::QLineEdit;

    // The text as it is drawn now: all of it while the field has the focus.
    QString shownText() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QRect textArea() const;
};

} // namespace tavro
