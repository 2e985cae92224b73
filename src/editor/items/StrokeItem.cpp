#include "editor/items/StrokeItem.h"

#include "editor/items/ItemGeometry.h"

#include <QGraphicsSceneMouseEvent>

void StrokeItem::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    DrawnItem::mouseMoveEvent(event);
    if (isFinished())
        return;
    QPainterPath stroke;
    if (!(event->modifiers() & Qt::ShiftModifier)) {
        savedPath = QPainterPath();
        stroke = path();
        stroke.lineTo(event->scenePos());
    } else {
        // A path holding only its starting point counts as empty, so a snapped first
        // segment is kept and the rubber band goes on from its end.
        if (savedPath.isEmpty())
            savedPath = path();
        stroke = savedPath;
        stroke.lineTo(
            ItemGeometry::snapped(QLineF(stroke.currentPosition(), event->scenePos())).p2());
    }
    setPath(stroke);
}
