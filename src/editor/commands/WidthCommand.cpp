/*
 * Undo step for a width change that touches only the first item with a positive width, keeping
 * that item's old width.
 */
#include "editor/commands/WidthCommand.h"

#include "editor/commands/ItemStyle.h"

WidthCommand::WidthCommand(const QList<QGraphicsItem *> &items, int width) : newWidth(width)
{
    for (QGraphicsItem *item : items) {
        oldWidth = ItemStyle::width(item);
        if (oldWidth > 0) {
            targetItem = item;
            break;
        }
    }
}

void WidthCommand::undo()
{
    // With no target both directions do nothing.
    if (targetItem)
        ItemStyle::setWidth(targetItem, oldWidth);
}

void WidthCommand::redo()
{
    if (targetItem)
        ItemStyle::setWidth(targetItem, newWidth);
}
