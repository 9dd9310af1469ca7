#include "TavroApp/Widgets/Symbols.hpp"

#include "TavroApp/Widgets/SymbolShapes.hpp"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <optional>

namespace tavro::Symbols {

namespace {

// The sizes an icon carries, each at pixel ratios 1 and 2; others are scaled from them.
constexpr int iconSides[] = {16, 20, 22, 24, 32, 48, 64};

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

QIcon makeIcon(Symbol symbol, const QColor& color, const std::optional<QColor>& rim,
               const std::optional<QColor>& selectedColor = std::nullopt)
{
    QIcon result;
    for (const int side : iconSides) {
        for (const qreal ratio : {1.0, 2.0}) {
            const QSize size(side, side);
            result.addPixmap(render(symbol, size, ratio, color, rim), QIcon::Normal);
            result.addPixmap(render(symbol, size, ratio, dimmed(color), rim ? std::optional(dimmed(*rim)) : rim),
                             QIcon::Disabled);
            if (selectedColor) {
                result.addPixmap(render(symbol, size, ratio, *selectedColor, rim), QIcon::Selected);
            }
        }
    }
    return result;
}

} // namespace

QPixmap pixmap(Symbol symbol, QSize size, qreal devicePixelRatio, const QColor& color)
{
    return render(symbol, size, devicePixelRatio, color, std::nullopt);
}

QIcon icon(Symbol symbol, const QColor& color)
{
    return makeIcon(symbol, color, std::nullopt);
}

QIcon icon(Symbol symbol)
{
    const QPalette palette = QGuiApplication::palette();
    return makeIcon(symbol, palette.color(QPalette::WindowText), std::nullopt,
                    palette.color(QPalette::HighlightedText));
}

QIcon trayIcon(Symbol symbol)
{
    return makeIcon(symbol, trayColor, trayRim);
}

} // namespace tavro::Symbols
