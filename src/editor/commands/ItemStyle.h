#pragma once

#include <QColor>

class QGraphicsItem;

// The colour and width of an annotation as the user sees them, by item type. Items
// without them (blur, the picture) answer an invalid colour and width 0.
namespace ItemStyle {
QColor color(const QGraphicsItem *item);
void setColor(QGraphicsItem *item, const QColor &color);
int width(const QGraphicsItem *item);
void setWidth(QGraphicsItem *item, int width);
} // namespace ItemStyle
