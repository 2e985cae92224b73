#pragma once

#include <QList>
#include <QUndoCommand>

class QGraphicsItem;

// Changes the width of the first of the given items that has one.
class WidthCommand : public QUndoCommand
{
public:
    WidthCommand(const QList<QGraphicsItem *> &items, int width);

    void undo() override;
    void redo() override;

    // The item that changes, or none when no item has a width.
    QGraphicsItem *target() const { return targetItem; }

private:
    int newWidth;
    int oldWidth = 0;
    QGraphicsItem *targetItem = nullptr;
};
