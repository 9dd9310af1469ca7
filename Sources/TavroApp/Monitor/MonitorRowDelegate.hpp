#pragma once

#include <QFont>
#include <QStringList>
#include <QStyledItemDelegate>

#include <array>

namespace tavro {

// Paints a monitor row as one line on a common baseline: the local time in a small
// caption font, the kind word bold in its colour in a column of its own, and the text in
// the fixed-width font, cut off with an ellipsis where the row ends.
class MonitorRowDelegate final : public QStyledItemDelegate {
public:
    // The time column is as wide as the widest of timeSamples.
    explicit MonitorRowDelegate(const QStringList& timeSamples, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QFont timeFont_;
    QFont kindFont_;
    QFont textFont_;
    std::array<QString, 6> kindWords_; // by MonitorKind
    int timeWidth_;
    int kindWidth_;
    int ascent_;
    int height_;
};

} // namespace tavro
