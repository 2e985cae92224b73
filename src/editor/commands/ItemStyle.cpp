/*
 * Reads and changes the colour and width of annotation items whatever their class. Each function
 * checks, in this order, for shape items (path, rectangle, ellipse), plain lines, arrows and text,
 * and acts on the first match. Shapes and lines are changed through their QPen by changePen, while
 * arrows and text use their own setters, and for text the width means its size. Other items give
 * an invalid colour and width 0, and the setters leave them alone.
 */
#include "editor/commands/ItemStyle.h"

#include "editor/items/ArrowItem.h"
#include "editor/items/TextItem.h"

#include <QAbstractGraphicsShapeItem>
#include <QGraphicsLineItem>
#include <QGraphicsPathItem>
#include <QGraphicsRectItem>

namespace {

// Rectangles, crops, ellipses and strokes keep their style in the shape pen; a fill keeps
// its own colour.
QAbstractGraphicsShapeItem *shapeItem(QGraphicsItem *item)
{
    // An item whose type() is one of these standard values counts as a shape, and that includes
    // subclasses that don't override type(); the dynamic_cast still gives null if the object is
    // not really a shape item.
    switch (item->type()) {
    case QGraphicsPathItem::Type:
    case QGraphicsRectItem::Type:
    case QGraphicsEllipseItem::Type:
        return dynamic_cast<QAbstractGraphicsShapeItem *>(item);
    default:
        return nullptr;
    }
}

QGraphicsLineItem *lineItem(QGraphicsItem *item)
{
    return item->type() == QGraphicsLineItem::Type ? dynamic_cast<QGraphicsLineItem *>(item)
                                                   : nullptr;
}

// Edits a copy of the pen and sets it back, because pen() returns the pen by value.
template<class Item> void changePen(Item *item, const QColor &color, int width)
{
    QPen pen = item->pen();
    // An invalid colour means keep the pen's colour, which lets setWidth pass QColor().
    if (color.isValid())
        pen.setColor(color);
    // A width of 0 or less keeps the current width, so setColor's 0 never turns the pen cosmetic.
    if (width > 0)
        pen.setWidth(width);
    item->setPen(pen);
}

} // namespace

QColor ItemStyle::color(const QGraphicsItem *constItem)
{
    // The helpers take non-const pointers, but this function only reads through them.
    auto *item = const_cast<QGraphicsItem *>(constItem);
    if (auto *shape = shapeItem(item))
        return shape->pen().color();
    if (auto *line = lineItem(item))
        return line->pen().color();
    if (auto *arrow = qgraphicsitem_cast<ArrowItem *>(item))
        return arrow->pen().color();
    if (auto *text = qgraphicsitem_cast<TextItem *>(item))
        return text->defaultTextColor();
    return QColor();
}

void ItemStyle::setColor(QGraphicsItem *item, const QColor &color)
{
    if (auto *shape = shapeItem(item))
        changePen(shape, color, 0);
    else if (auto *line = lineItem(item))
        changePen(line, color, 0);
    else if (auto *arrow = qgraphicsitem_cast<ArrowItem *>(item))
        arrow->setColor(color);
    else if (auto *text = qgraphicsitem_cast<TextItem *>(item))
        text->setDefaultTextColor(color);
}

int ItemStyle::width(const QGraphicsItem *constItem)
{
    auto *item = const_cast<QGraphicsItem *>(constItem);
    // Pen widths are fractional, and qRound turns 2.5 into 3 to give the int that setWidth takes.
    if (auto *shape = shapeItem(item))
        return qRound(shape->pen().widthF());
    if (auto *line = lineItem(item))
        return qRound(line->pen().widthF());
    if (auto *arrow = qgraphicsitem_cast<ArrowItem *>(item))
        return qRound(arrow->pen().widthF());
    // For text, the width is its font size as TextItem reports it.
    if (auto *text = qgraphicsitem_cast<TextItem *>(item))
        return text->size();
    return 0;
}

void ItemStyle::setWidth(QGraphicsItem *item, int width)
{
    // The checks run in the same order as in width(), so a read and a write reach the same kind of
    // item.
    if (auto *shape = shapeItem(item))
        changePen(shape, QColor(), width);
    else if (auto *line = lineItem(item))
        changePen(line, QColor(), width);
    else if (auto *arrow = qgraphicsitem_cast<ArrowItem *>(item))
        arrow->setWidth(width);
    else if (auto *text = qgraphicsitem_cast<TextItem *>(item))
        text->setSize(width);
}
