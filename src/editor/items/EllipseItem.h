/*
 * An ellipse dragged out with ShapeItem's rules: Shift for a circle, Control for a fill.
 */
#pragma once

#include "editor/items/ShapeItem.h"

#include <QGraphicsEllipseItem>

class EllipseItem : public ShapeItem<QGraphicsEllipseItem>
{
public:
    using ShapeItem::ShapeItem;
};
