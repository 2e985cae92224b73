#pragma once

#include <QColor>
#include <QList>
#include <QUndoCommand>

class QGraphicsItem;

// Recolours the first of the given items that has a colour; the others are left alone.
class ColorCommand : public QUndoCommand
{
public:
    ColorCommand(const QColor &color, const QList<QGraphicsItem *> &items);

    void undo() override;
    void redo() override;

    // The item that changes, or none when no item has a colour (then the command is useless).
    QGraphicsItem *target() const { return targetItem; }

private:
    QColor newColor;
    QColor oldColor;
    QGraphicsItem *targetItem = nullptr;
};
