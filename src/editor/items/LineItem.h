#pragma once

#include "editor/items/DrawnItem.h"

#include <QGraphicsLineItem>

// A straight line from the press to the cursor; Shift snaps it to 45-degree steps.
class LineItem : public DrawnItem<QGraphicsLineItem>
{
public:
    explicit LineItem(const QPointF &start) : DrawnItem(start) { setLine(QLineF(start, start)); }

protected:
    bool isBlank() const override { return line().p1() == line().p2(); }
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
};
