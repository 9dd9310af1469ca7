#include "TavroApp/Widgets/Symbols.hpp"

#include "TavroApp/Widgets/SymbolShapes.hpp"

#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <map>
#include <optional>
#include <tuple>

namespace tavro::Symbols {

namespace {

// The tray's drawing and its rim: a light drawing in a dark rim reads on any panel.
const QColor trayColor(246, 246, 246);
const QColor trayRim(28, 28, 28);

QPen roundPen(const QColor& color, qreal width)
{
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void drawShape(QPainter& painter, const SymbolShape& shape, const QColor& color, qreal widening)
{
    painter.setPen(roundPen(color, SymbolShape::strokeWidth + widening));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape.strokes);
    painter.setPen(widening > 0 ? roundPen(color, widening) : Qt::NoPen);
    painter.setBrush(color);
    painter.drawPath(shape.fills);
}

// The symbol centred in a square pixmap. With a rim it is drawn as a badge: first wider in
// the rim's colour, one pixel on every side, then in its own colour, then its marks.
QPixmap render(Symbol symbol, QSize size, qreal devicePixelRatio, const QColor& color,
               const std::optional<QColor>& rim)
{
    QPixmap image(size * devicePixelRatio);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);

    const qreal side = std::min(size.width(), size.height());
    const qreal scale = (rim ? side - 2 : side) / SymbolShape::grid;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate((size.width() - SymbolShape::grid * scale) / 2, (size.height() - SymbolShape::grid * scale) / 2);
    painter.scale(scale, scale);

    const SymbolShape shape = rim ? badgeShape(symbol) : symbolShape(symbol);
    if (rim) {
        drawShape(painter, shape, *rim, 2 / scale);
    }
    drawShape(painter, shape, color, 0);
    if (rim) {
        painter.setPen(roundPen(*rim, SymbolShape::strokeWidth));
        painter.setBrush(*rim);
        painter.drawPath(shape.marks);
    }
    return image;
}

QColor dimmed(QColor color)
{
    color.setAlphaF(color.alphaF() * 0.4f);
    return color;
}

// A window's symbol, drawn the first time a size and mode are asked for and kept: a window
// shows few of the many sizes an icon could be asked for.
class SymbolIconEngine final : public QIconEngine {
public:
    SymbolIconEngine(Symbol symbol, const QColor& color, const std::optional<QColor>& selectedColor)
        : symbol_(symbol), color_(color), selectedColor_(selectedColor)
    {
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
        painter->drawPixmap(rect, pixmap((QSizeF(rect.size()) * ratio).toSize(), mode, state));
    }

    // In device pixels; QIcon sets the pixel ratio.
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override
    {
        const std::tuple key(size.width(), size.height(), int(mode));
        auto found = drawn_.find(key);
        if (found == drawn_.end()) {
            found = drawn_.emplace(key, render(symbol_, size, 1.0, colorFor(mode), std::nullopt)).first;
        }
        return found->second;
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        QList<QSize> sizes;
        for (const int side : iconSides) {
            sizes.append(QSize(side, side));
        }
        return sizes;
    }

    QIconEngine* clone() const override { return new SymbolIconEngine(*this); }

private:
    QColor colorFor(QIcon::Mode mode) const
    {
        switch (mode) {
        case QIcon::Disabled: return dimmed(color_);
        case QIcon::Selected: return selectedColor_.value_or(color_);
        case QIcon::Normal:
        case QIcon::Active: break;
        }
        return color_;
    }

    Symbol symbol_;
    QColor color_;
    std::optional<QColor> selectedColor_;
    std::map<std::tuple<int, int, int>, QPixmap> drawn_;
};

} // namespace

QPixmap pixmap(Symbol symbol, QSize size, qreal devicePixelRatio, const QColor& color)
{
    return render(symbol, size, devicePixelRatio, color, std::nullopt);
}

QIcon icon(Symbol symbol, const QColor& color)
{
    return QIcon(new SymbolIconEngine(symbol, color, std::nullopt));
}

QIcon icon(Symbol symbol)
{
    const QPalette palette = QGuiApplication::palette();
    return QIcon(new SymbolIconEngine(symbol, palette.color(QPalette::WindowText),
                                      palette.color(QPalette::HighlightedText)));
}

QPixmap trayPixmap(Symbol symbol, QSize size, qreal devicePixelRatio, QIcon::Mode mode)
{
    if (mode == QIcon::Disabled) {
        return render(symbol, size, devicePixelRatio, dimmed(trayColor), dimmed(trayRim));
    }
    return render(symbol, size, devicePixelRatio, trayColor, trayRim);
}

} // namespace tavro::Symbols
