/*
 * A rectangle with ShapeItem's drag rules: Shift squares it, Control fills it.
 */
#pragma once

#include "editor/items/ShapeItem.h"

#include <QGraphicsRectItem>

class RectangleItem : public ShapeItem<QGraphicsRectItem>
{
public:
    using ShapeItem::ShapeItem;
};
