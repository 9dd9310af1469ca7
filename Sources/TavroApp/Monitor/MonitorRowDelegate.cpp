#include "TavroApp/Monitor/MonitorRowDelegate.hpp"

#include "TavroApp/Monitor/MonitorListModel.hpp"
#include "TavroApp/Monitor/MonitorText.hpp"

#include <QApplication>
#include <QFontDatabase>
#include <QPainter>

#include <algorithm>

namespace tavro {

namespace {

constexpr int padding = 2; // above and below the line
constexpr int margin = 8;  // before the time and between the parts
constexpr int kindColumn = 44;

QColor kindColor(MonitorKind kind, const QPalette& palette)
{
    switch (kind) {
    case MonitorKind::rx: return QColor(0, 122, 255);
    case MonitorKind::tx: return QColor(175, 82, 222);
    case MonitorKind::reading: return QColor(40, 167, 69);
    case MonitorKind::error: return QColor(255, 59, 48);
    case MonitorKind::dropped:
    case MonitorKind::info: break;
    }
    return palette.color(QPalette::PlaceholderText);
}

QFont scaled(QFont font, qreal factor)
{
    font.setPointSizeF(font.pointSizeF() * factor);
    return font;
}

} // namespace

MonitorRowDelegate::MonitorRowDelegate(const QStringList& timeSamples, QObject* parent)
    : QStyledItemDelegate(parent),
      timeFont_(scaled(QApplication::font(), 0.85)),
      kindFont_(scaled(QApplication::font(), 0.85)),
      textFont_(QFontDatabase::systemFont(QFontDatabase::FixedFont))
{
    kindFont_.setBold(true);
    const QFontMetrics time(timeFont_);
    const QFontMetrics kind(kindFont_);
    const QFontMetrics text(textFont_);
    timeWidth_ = 0;
    for (const QString& sample : timeSamples) {
        timeWidth_ = std::max(timeWidth_, time.horizontalAdvance(sample));
    }
    // The column is wide enough for the longest kind word also where a translation is longer.
    kindWidth_ = kindColumn;
    for (std::size_t kindIndex = 0; kindIndex < kindWords_.size(); ++kindIndex) {
        kindWords_[kindIndex] = QString::fromStdString(MonitorText::kindWord(static_cast<MonitorKind>(kindIndex)));
        kindWidth_ = std::max(kindWidth_, kind.horizontalAdvance(kindWords_[kindIndex]));
    }
    ascent_ = std::max({time.ascent(), kind.ascent(), text.ascent()});
    const int descent = std::max({time.descent(), kind.descent(), text.descent()});
    height_ = ascent_ + descent + 2 * padding;
}

void MonitorRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    background.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);

    const bool selected = option.state.testFlag(QStyle::State_Selected);
    const QPalette& palette = option.palette;
    const QColor selectedText = palette.color(QPalette::HighlightedText);
    const auto kind = static_cast<MonitorKind>(index.data(MonitorListModel::kindRole).toInt());
    const int baseline = option.rect.top() + padding + ascent_;
    int x = option.rect.left() + margin;

    painter->save();
    painter->setFont(timeFont_);
    painter->setPen(selected ? selectedText : palette.color(QPalette::PlaceholderText));
    painter->drawText(QPoint(x, baseline), index.data(MonitorListModel::timeRole).toString());
    x += timeWidth_ + margin;

    painter->setFont(kindFont_);
    painter->setPen(selected ? selectedText : kindColor(kind, palette));
    painter->drawText(QPoint(x, baseline), kindWords_[static_cast<std::size_t>(kind)]);
    x += kindWidth_ + margin;

    painter->setFont(textFont_);
    painter->setPen(selected ? selectedText : palette.color(QPalette::Text));
    const int room = option.rect.right() - margin - x;
    const QString text = QFontMetrics(textFont_).elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, room);
    painter->drawText(QPoint(x, baseline), text);
    painter->restore();
}

QSize MonitorRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return {timeWidth_ + kindWidth_ + 4 * margin, height_};
}

} // namespace tavro
