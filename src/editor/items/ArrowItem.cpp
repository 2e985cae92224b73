/*
 * Draws an arrow while its creating drag moves: each move rebuilds a dart-shaped head at the
 * cursor, turns it along the line from the start, and pulls the shaft back to the dart's inner
 * notch. The head is a child path item, so bounds, shape, colour and width are each extended to
 * cover it as well as the shaft.
 */
#include "editor/items/ArrowItem.h"

#include "editor/items/ItemGeometry.h"

#include <QGraphicsPathItem>
#include <QGraphicsSceneMouseEvent>
#include <QPolygonF>

namespace {

// A thin shaft gets a hairline outline on its head; from width 4 up the outline is as wide
// as the shaft, which makes the head grow with it.
qreal headPenWidth(int shaftWidth)
{
    // Widths 1 to 3 give 1; width 5 gives 5.
    return shaftWidth > 3 ? shaftWidth : 1;
}

} // namespace

void ArrowItem::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    DrawnItem::mouseMoveEvent(event);
    if (isFinished())
        return;
    QPointF tip = event->scenePos();
    if (event->modifiers() & Qt::ShiftModifier)
        tip = ItemGeometry::snapped(QLineF(start, tip)).p2();
    updateHead(tip);
    // Element 3 is the notch 10 units behind the tip; mapping it through the head's rotation gives
    // the shaft's end in arrow coordinates.
    const QPointF notch = headItem->mapToParent(headItem->path().elementAt(3));
    setLine(QLineF(start, notch));
}

QRectF ArrowItem::boundingRect() const
{
    QRectF bounds = DrawnItem::boundingRect();
    if (headItem)
        bounds |= headItem->mapRectToParent(headItem->boundingRect());
    return bounds;
}

QPainterPath ArrowItem::shape() const
{
    QPainterPath area = DrawnItem::shape();
    if (headItem)
        area.addPath(headItem->mapToParent(headItem->shape()));
    return area;
}

void ArrowItem::updateHead(const QPointF &tip)
{
    // The head is part of boundingRect, so the scene must hear of the change before the path
    // moves.
    prepareGeometryChange();
    if (!headItem)
        headItem = new QGraphicsPathItem(this);

    // The dart points along +x with its tip at the cursor, 15 long and 10 wide; it is rotated
    // about the tip, and the angle is negated because QLineF counts counter-clockwise while item
    // rotation turns clockwise on screen.
    const QPolygonF dart({QPointF(tip.x() - 15, tip.y() + 5), tip,
                          QPointF(tip.x() - 15, tip.y() - 5), QPointF(tip.x() - 10, tip.y())});
    QPainterPath path;
    path.addPolygon(dart);
    path.closeSubpath();

    const QColor color = pen().color();
    QPen headPen(color);
    headPen.setJoinStyle(Qt::MiterJoin);
    headPen.setWidthF(headPenWidth(qRound(pen().widthF())));
    headItem->setPen(headPen);
    headItem->setBrush(color);
    headItem->setPath(path);
    headItem->setTransformOriginPoint(tip);
    headItem->setRotation(-QLineF(start, tip).angle());
}

void ArrowItem::setColor(const QColor &color)
{
    QPen shaft = pen();
    shaft.setColor(color);
    setPen(shaft);
    if (headItem) {
        QPen outline = headItem->pen();
        outline.setColor(color);
        headItem->setPen(outline);
        headItem->setBrush(color);
    }
}

void ArrowItem::setWidth(int width)
{
    prepareGeometryChange();
    QPen shaft = pen();
    shaft.setWidth(width);
    setPen(shaft);
    if (headItem) {
        QPen outline = headItem->pen();
        outline.setWidthF(headPenWidth(width));
        headItem->setPen(outline);
    }
}
