/*
 * Undoable recolour of a single item: the constructor keeps the first item with a valid colour and
 * that item's old colour, and undo and redo only reapply the old or the new colour.
 */
#include "editor/commands/ColorCommand.h"

#include "editor/commands/ItemStyle.h"

ColorCommand::ColorCommand(const QColor &color, const QList<QGraphicsItem *> &items)
    : newColor(color)
{
    for (QGraphicsItem *item : items) {
        oldColor = ItemStyle::color(item);
        // The first valid colour ends the search, so later items are never looked at.
        if (oldColor.isValid()) {
            targetItem = item;
            break;
        }
    }
}

void ColorCommand::undo()
{
    if (targetItem)
        ItemStyle::setColor(targetItem, oldColor);
}

void ColorCommand::redo()
{
    if (targetItem)
        ItemStyle::setColor(targetItem, newColor);
}
