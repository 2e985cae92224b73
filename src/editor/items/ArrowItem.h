#pragma once

#include "editor/items/DrawnItem.h"

#include <QGraphicsLineItem>

class QGraphicsPathItem;

// A line with a dart-shaped head at the cursor end. The shaft stops inside the head, so a
// thick shaft never pokes through the point.
class ArrowItem : public DrawnItem<QGraphicsLineItem>
{
public:
    enum
    {
        Type = QGraphicsItem::UserType + 'A'
    };

    explicit ArrowItem(const QPointF &start) : DrawnItem(start) { setLine(QLineF(start, start)); }

    int type() const override { return Type; }
    // The head counts as part of the arrow, so a press on it picks up the whole arrow.
    QRectF boundingRect() const override;
    QPainterPath shape() const override;

    void updateHead(const QPointF &tip);
    void setColor(const QColor &color);
    void setWidth(int width);

    // The head, or none before the first move.
    QGraphicsPathItem *head() const { return headItem; }

protected:
    bool isBlank() const override { return line().p1() == line().p2(); }
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;

private:
    QGraphicsPathItem *headItem = nullptr;
};
