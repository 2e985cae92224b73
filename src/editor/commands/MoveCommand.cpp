/*
 * Undo step for one item move: undo and redo both go through moveTo, which sets the position and
 * then has the editor scene reload.
 */
#include "editor/commands/MoveCommand.h"

#include "editor/EditorScene.h"

#include <QGraphicsItem>

MoveCommand::MoveCommand(QGraphicsItem *item, const QPointF &oldPos, const QPointF &newPos)
    : item(item), oldPos(oldPos), newPos(newPos)
{}

void MoveCommand::undo()
{
    moveTo(oldPos);
}

void MoveCommand::redo()
{
    moveTo(newPos);
}

void MoveCommand::moveTo(const QPointF &pos)
{
    item->setPos(pos);
    // An item in another kind of scene, or in none, is only moved.
    if (auto *editorScene = qobject_cast<EditorScene *>(item->scene()))
        editorScene->reload();
}
