#pragma once

#include <QLabel>

namespace tavro {

// A label of one line of plain text that asks for the room of its whole text but gives it
// up when it must: what does not fit ends in "…" instead of being cut off mid-letter (or,
// for a path, loses its middle). Its tooltip shows the whole text.
class ElidingLabel final : public QLabel {
public:
    explicit ElidingLabel(const QString& objectName, Qt::TextElideMode mode = Qt::ElideRight,
                          QWidget* parent = nullptr);

    void setFullText(const QString& text);

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Qt::TextElideMode mode_;
};

} // namespace tavro
