#pragma once

#include <QLineF>
#include <QRectF>

// Geometry shared by the drawing tools.
namespace ItemGeometry {
// Turns the line down to the multiple of 45 degrees at or below its angle, keeping its start
// and length (a line at 359 degrees ends up at 315).
QLineF snapped(QLineF line);
// The rectangle spanned by a drag from start to cursor with positive width and height; as a
// square it keeps its corner at the start and grows towards the cursor.
QRectF dragRect(const QPointF &start, const QPointF &cursor, bool square);
} // namespace ItemGeometry
