#pragma once

#include "editor/items/DrawnItem.h"

#include <QGraphicsPathItem>

// A freehand stroke that adds one segment per mouse move. While Shift is held, one straight
// segment, snapped to 45-degree steps, follows the cursor from where Shift was pressed.
class StrokeItem : public DrawnItem<QGraphicsPathItem>
{
public:
    explicit StrokeItem(const QPointF &start) : DrawnItem(start)
    {
        QPainterPath origin;
        origin.moveTo(start);
        setPath(origin);
    }

protected:
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;

private:
    QPainterPath savedPath;
};
