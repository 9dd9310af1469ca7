#pragma once

#include <QPlainTextEdit>

namespace tavro {

// A text field for one long line, such as a pattern: it wraps, grows from one to four
// lines with its text and scrolls beyond. Return is left to the window (its default
// button); Tab moves the focus on.
class GrowingTextEdit final : public QPlainTextEdit {
public:
    explicit GrowingTextEdit(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitHeight();
};

} // namespace tavro
