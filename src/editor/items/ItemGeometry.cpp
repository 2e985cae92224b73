/*
 * Angle snapping and rubber-band rectangles for the drawing tools.
 */
#include "editor/items/ItemGeometry.h"

#include <QtGlobal>

QLineF ItemGeometry::snapped(QLineF line)
{
    const qreal angle = line.angle();
    // Truncating and then dividing rounds down: 100 degrees gives 90 and 44 gives 0; a zero angle
    // is left as it is.
    if (angle != 0)
        line.setAngle(static_cast<int>(angle) / 45 * 45);
    return line;
}

QRectF ItemGeometry::dragRect(const QPointF &start, const QPointF &cursor, bool square)
{
    qreal x = start.x();
    qreal y = start.y();
    qreal w = cursor.x() - start.x();
    qreal h = cursor.y() - start.y();
    const bool flippedX = w < 0;
    const bool flippedY = h < 0;
    if (flippedX) {
        x = cursor.x();
        w = start.x() - cursor.x();
    }
    if (flippedY) {
        y = cursor.y();
        h = start.y() - cursor.y();
    }
    if (square) {
        // The square takes the shorter side: start (10,10) and cursor (4,30) give w 6 and h 20, so
        // a 6 by 6 square at (4,10).
        const qreal side = qMin(w, h);
        w = h = side;
        if (flippedX)
            x = start.x() - side;
        if (flippedY)
            y = start.y() - side;
    }
    return QRectF(x, y, w, h);
}
