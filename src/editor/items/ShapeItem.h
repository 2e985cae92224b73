#pragma once

#include "editor/items/DrawnItem.h"
#include "editor/items/ItemGeometry.h"

#include <QGraphicsSceneMouseEvent>

// A rectangle or ellipse dragged from the press: Shift makes it square, Control fills it with
// the outline colour (the last move decides).
template<class Base> class ShapeItem : public DrawnItem<Base>
{
public:
    explicit ShapeItem(const QPointF &start) : DrawnItem<Base>(start)
    {
        this->setRect(QRectF(start, QSizeF(0, 0)));
    }

protected:
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override
    {
        DrawnItem<Base>::mouseMoveEvent(event);
        if (this->isFinished())
            return;
        const QRectF rect = ItemGeometry::dragRect(this->start, event->scenePos(),
                                                   event->modifiers() & Qt::ShiftModifier);
        if (event->modifiers() & Qt::ControlModifier)
            this->setBrush(this->pen().color());
        else
            this->setBrush(Qt::NoBrush);
        this->setRect(rect);
    }
};
