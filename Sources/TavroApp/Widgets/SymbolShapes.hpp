#pragma once

#include "TavroApp/Widgets/Symbols.hpp"

#include <QPainterPath>

namespace tavro {

// The drawing of one symbol on a grid of 24 x 24 units: lines drawn with a pen of
// strokeWidth units (round caps and joins) and areas filled, both in the symbol's colour.
// Marks inside a filled area are holes in it, so the symbol shows whatever lies beneath.
// A badge adds marks: lines and dots drawn with the same pen across the filled areas, in
// the colour of the rim.
struct SymbolShape {
    static constexpr qreal grid = 24;
    static constexpr qreal strokeWidth = 2;

    QPainterPath strokes;
    QPainterPath fills;
    QPainterPath marks;
};

SymbolShape symbolShape(Symbol symbol);

// The symbol as a solid badge with its marks in the rim's colour, for the tray, where
// outlines alone blur at 16 pixels. The tray's three symbols have one; every other symbol
// is its ordinary shape.
SymbolShape badgeShape(Symbol symbol);

} // namespace tavro
