#include "TavroApp/Widgets/StateIcons.hpp"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>

#include <map>

namespace tavro::StateIcons {

namespace {

// A transparent square of side points at the pixel ratio.
QPixmap canvas(int side, qreal devicePixelRatio)
{
    QPixmap image(QSize(side, side) * devicePixelRatio);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    return image;
}

QIcon makeMenuDot(DotState state)
{
    QIcon icon;
    for (const qreal ratio : {1.0, 2.0}) {
        QPixmap image = canvas(10, ratio);
        QPainter painter(&image);
        StatusDot::paint(painter, state);
        painter.end();
        icon.addPixmap(image);
    }
    return icon;
}

QIcon makeListDot(DotState state)
{
    const QColor disc = QGuiApplication::palette().color(QPalette::HighlightedText);
    QIcon icon;
    for (const qreal ratio : {1.0, 2.0}) {
        for (const auto mode : {QIcon::Normal, QIcon::Selected}) {
            QPixmap image = canvas(16, ratio);
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            if (mode == QIcon::Selected) {
                painter.setPen(Qt::NoPen);
                painter.setBrush(disc);
                painter.drawEllipse(QRectF(3, 3, 10, 10));
            }
            painter.translate(3, 3);
            StatusDot::paint(painter, state);
            painter.end();
            icon.addPixmap(image, mode);
        }
    }
    return icon;
}

QIcon makeTray(Symbol symbol)
{
    QIcon icon;
    for (const int side : Symbols::iconSides) {
        for (const qreal ratio : {1.0, 2.0}) {
            for (const auto mode : {QIcon::Normal, QIcon::Disabled}) {
                icon.addPixmap(Symbols::trayPixmap(symbol, QSize(side, side), ratio, mode), mode);
            }
        }
    }
    return icon;
}

struct Made {
    std::map<DotState, QIcon> menuDots;
    std::map<DotState, QIcon> listDots;
    std::map<Symbol, QIcon> trays;
};

// Never destroyed: pixmaps must not be let go of after the application has ended, as
// static objects would be.
Made& made()
{
    static auto* const icons = new Made;
    return *icons;
}

template <class Key>
const QIcon& once(std::map<Key, QIcon>& icons, Key key, QIcon (*make)(Key))
{
    auto found = icons.find(key);
    if (found == icons.end()) {
        found = icons.emplace(key, make(key)).first;
    }
    return found->second;
}

} // namespace

const QIcon& menuDot(DotState state)
{
    return once(made().menuDots, state, &makeMenuDot);
}

const QIcon& listDot(DotState state)
{
    return once(made().listDots, state, &makeListDot);
}

const QIcon& tray(Symbol symbol)
{
    return once(made().trays, symbol, &makeTray);
}

} // namespace tavro::StateIcons
