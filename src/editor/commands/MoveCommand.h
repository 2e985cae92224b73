#pragma once

#include <QPointF>
#include <QUndoCommand>

class QGraphicsItem;

// One finished drag of an item; both directions re-blur the picture.
class MoveCommand : public QUndoCommand
{
public:
    MoveCommand(QGraphicsItem *item, const QPointF &oldPos, const QPointF &newPos);

    void undo() override;
    void redo() override;

private:
    void moveTo(const QPointF &pos);

    QGraphicsItem *item;
    QPointF oldPos;
    QPointF newPos;
};
