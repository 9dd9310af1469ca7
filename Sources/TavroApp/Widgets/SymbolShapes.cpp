#include "TavroApp/Widgets/SymbolShapes.hpp"

#include <QFont>
#include <QPainterPathStroker>
#include <QTransform>

namespace tavro {

namespace {

constexpr QPointF centre(12, 12);

QPainterPath ring(qreal radius = 9.5)
{
    QPainterPath path;
    path.addEllipse(centre, radius, radius);
    return path;
}

QPainterPath line(QPointF from, QPointF to)
{
    QPainterPath path(from);
    path.lineTo(to);
    return path;
}

QPainterPath polyline(std::initializer_list<QPointF> points)
{
    QPainterPath path(*points.begin());
    for (auto point = points.begin() + 1; point != points.end(); ++point) {
        path.lineTo(*point);
    }
    return path;
}

// The area a pen of this width covers along the path.
QPainterPath outline(const QPainterPath& path, qreal width = SymbolShape::strokeWidth)
{
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    return stroker.createStroke(path);
}

QPainterPath disc(QPointF at, qreal radius)
{
    QPainterPath path;
    path.addEllipse(at, radius, radius);
    return path;
}

// A filled disc with the mark cut out of it.
SymbolShape filledCircleWithMark(const QPainterPath& mark)
{
    return {.fills = disc(centre, 10.5).subtracted(outline(mark, 2.4))};
}

SymbolShape ringWithDigit(char digit)
{
    QFont font;
    font.setPixelSize(13);
    font.setBold(true);
    QPainterPath glyph;
    glyph.addText(0, 0, font, QString(QLatin1Char(digit)));
    glyph.translate(centre - glyph.boundingRect().center());
    return {.strokes = ring(), .fills = glyph};
}

// A closed outline and its inside, as far as a pen along the outline reaches.
QPainterPath solid(QPainterPath outlinePath)
{
    outlinePath.closeSubpath();
    return outlinePath.united(outline(outlinePath));
}

// A weight with a ring to lift it by.
QPainterPath massBody()
{
    return polyline({{7.5, 9.5}, {16.5, 9.5}, {20.5, 20.5}, {3.5, 20.5}});
}

QPainterPath massRing()
{
    return disc({12, 5.3}, 2.6);
}

SymbolShape scaleMass()
{
    QPainterPath path = massBody();
    path.closeSubpath();
    path.addPath(massRing());
    return {.strokes = path};
}

QPainterPath pauseBars()
{
    QPainterPath path = line({9.5, 8.5}, {9.5, 15.5});
    path.addPath(line({14.5, 8.5}, {14.5, 15.5}));
    return path;
}

SymbolShape pauseCircle()
{
    QPainterPath path = ring();
    path.addPath(pauseBars());
    return {.strokes = path};
}

QPainterPath warningTriangle()
{
    return polyline({{12, 3}, {21.8, 20.2}, {2.2, 20.2}});
}

SymbolShape exclamationmarkTriangle()
{
    QPainterPath path = warningTriangle();
    path.closeSubpath();
    path.addPath(line({12, 9.2}, {12, 13.6}));
    return {.strokes = path, .fills = disc({12, 16.9}, 1.3)};
}

// A raised hand, tilted as it waves, with two lines of motion.
SymbolShape handWave()
{
    QPainterPath hand;
    hand.addRoundedRect(QRectF(6, 10, 11, 11), 4.5, 4.5);
    const struct {
        qreal x, top;
    } fingers[] = {{7.4, 5.2}, {10.4, 3.2}, {13.4, 3.6}, {16.2, 6}};
    for (const auto& finger : fingers) {
        hand = hand.united(outline(line({finger.x, finger.top}, {finger.x, 13}), 2.7));
    }
    hand = hand.united(outline(line({3.2, 12.8}, {7, 16.5}), 2.7));
    // Gaps between the fingers, so they read as fingers at small sizes.
    for (const qreal x : {8.9, 11.9, 14.8}) {
        hand = hand.subtracted(outline(line({x, 2}, {x, 10}), 0.6));
    }
    hand = QTransform().translate(12, 13).rotate(-18).translate(-12, -13).map(hand);

    QPainterPath motion;
    motion.moveTo(18.8, 2.2);
    motion.quadTo(21.6, 3.4, 22, 6.6);
    motion.moveTo(2, 16.4);
    motion.quadTo(2.4, 19.6, 5.2, 20.8);
    return {.strokes = motion, .fills = hand};
}

SymbolShape lockShield()
{
    QPainterPath shield(QPointF(12, 2));
    shield.lineTo(20, 4.8);
    shield.lineTo(20, 11);
    shield.cubicTo(20, 16.2, 16.6, 19.8, 12, 22);
    shield.cubicTo(7.4, 19.8, 4, 16.2, 4, 11);
    shield.lineTo(4, 4.8);
    shield.closeSubpath();

    QPainterPath shackle(QPointF(9.8, 11.5));
    shackle.lineTo(9.8, 9.6);
    shackle.arcTo(QRectF(9.8, 7.4, 4.4, 4.4), 180, -180);
    shackle.lineTo(14.2, 11.5);
    shield.addPath(shackle);

    QPainterPath body;
    body.addRoundedRect(QRectF(8, 11, 8, 6), 1.2, 1.2);
    return {.strokes = shield, .fills = body};
}

SymbolShape gearshape()
{
    QPainterPath gear = disc(centre, 7.4);
    for (int tooth = 0; tooth < 8; ++tooth) {
        QPainterPath bar;
        bar.addRoundedRect(QRectF(10.2, 1.8, 3.6, 5), 0.9, 0.9);
        gear = gear.united(QTransform().translate(12, 12).rotate(tooth * 45.0).translate(-12, -12).map(bar));
    }
    return {.fills = gear.subtracted(disc(centre, 3.2))};
}

SymbolShape infoCircle()
{
    QPainterPath path = ring();
    path.addPath(line({12, 11}, {12, 16.8}));
    return {.strokes = path, .fills = disc({12, 7.6}, 1.4)};
}

SymbolShape plus()
{
    QPainterPath path = line({12, 5}, {12, 19});
    path.addPath(line({5, 12}, {19, 12}));
    return {.strokes = path};
}

// An open box with an arrow pointing into it.
SymbolShape squareAndArrowDown()
{
    QPainterPath path = polyline({{8.5, 9}, {5.5, 9}, {5.5, 21}, {18.5, 21}, {18.5, 9}, {15.5, 9}});
    path.addPath(line({12, 2.5}, {12, 15}));
    path.addPath(polyline({{8.5, 11.5}, {12, 15}, {15.5, 11.5}}));
    return {.strokes = path};
}

SymbolShape minusCircle()
{
    QPainterPath path = ring();
    path.addPath(line({7.5, 12}, {16.5, 12}));
    return {.strokes = path};
}

} // namespace

SymbolShape symbolShape(Symbol symbol)
{
    switch (symbol) {
    case Symbol::scalemass: return scaleMass();
    case Symbol::pauseCircle: return pauseCircle();
    case Symbol::exclamationmarkTriangle: return exclamationmarkTriangle();
    case Symbol::handWave: return handWave();
    case Symbol::lockShield: return lockShield();
    case Symbol::gearshape: return gearshape();
    case Symbol::infoCircle: return infoCircle();
    case Symbol::plus: return plus();
    case Symbol::squareAndArrowDown: return squareAndArrowDown();
    case Symbol::minusCircle: return minusCircle();
    case Symbol::checkmarkCircleFill: return filledCircleWithMark(polyline({{7.2, 12.4}, {10.5, 15.6}, {16.8, 8.6}}));
    case Symbol::xmarkCircleFill: {
        QPainterPath cross = line({8.4, 8.4}, {15.6, 15.6});
        cross.addPath(line({15.6, 8.4}, {8.4, 15.6}));
        return filledCircleWithMark(cross);
    }
    case Symbol::circle1: return ringWithDigit('1');
    case Symbol::circle2: return ringWithDigit('2');
    case Symbol::circle3: return ringWithDigit('3');
    }
    return {};
}

SymbolShape badgeShape(Symbol symbol)
{
    switch (symbol) {
    case Symbol::scalemass: return {.fills = solid(massBody()).united(outline(massRing()))};
    case Symbol::pauseCircle: return {.fills = disc(centre, 10.5), .marks = pauseBars()};
    case Symbol::exclamationmarkTriangle: {
        QPainterPath marks = line({12, 8.6}, {12, 13.4});
        marks.addPath(disc({12, 17}, 0.4));
        return {.fills = solid(warningTriangle()), .marks = marks};
    }
    default: return symbolShape(symbol);
    }
}

} // namespace tavro
