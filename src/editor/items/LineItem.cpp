/*
 * Draws a straight line from the press to the cursor while the creating drag lasts; once the item
 * is finished, moves are left to the base class.
 */
#include "editor/items/LineItem.h"

#include "editor/items/ItemGeometry.h"

#include <QGraphicsSceneMouseEvent>

void LineItem::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    DrawnItem::mouseMoveEvent(event);
    if (isFinished())
        return;
    QLineF line(start, event->scenePos());
    if (event->modifiers() & Qt::ShiftModifier)
        line = ItemGeometry::snapped(line);
    setLine(line);
}
