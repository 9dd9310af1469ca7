#include "TavroApp/Widgets/Symbols.hpp"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>

namespace tavro::Symbols {

QPixmap pixmap(Symbol, QSize size, qreal devicePixelRatio, const QColor& color)
{
    QPixmap image(size * devicePixelRatio);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 1.5));
    painter.drawEllipse(QRectF(QPointF(0, 0), QSizeF(size)).adjusted(1, 1, -1, -1));
    return image;
}

QIcon icon(Symbol symbol, const QColor& color)
{
    QIcon result;
    for (const int side : {16, 22, 32, 48}) {
        result.addPixmap(pixmap(symbol, QSize(side, side), 1, color));
        result.addPixmap(pixmap(symbol, QSize(side, side), 2, color));
    }
    return result;
}

QIcon icon(Symbol symbol)
{
    return icon(symbol, QGuiApplication::palette().color(QPalette::WindowText));
}

} // namespace tavro::Symbols
