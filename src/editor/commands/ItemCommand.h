#pragma once

#include "editor/commands/IItemCommand.h"

#include <QPointF>

class EditorItem;
class EditorScene;
class QGraphicsItem;

// Adds an item on its first redo; later redos put the same item back. While undone, the
// item is out of the scene and this command owns it.
class ItemCommand : public IItemCommand
{
public:
    ItemCommand(EditorScene *scene, const QPointF &pressPos, EditorItem *tool);
    ~ItemCommand() override;

    void undo() override;
    void redo() override;
    bool isValid() override;
    void createItem() override;

    QGraphicsItem *item() const { return createdItem; }

protected:
    bool ownsItem = false;
    QPointF pressPos;
    EditorItem *tool;
    EditorScene *scene;
    QGraphicsItem *createdItem = nullptr;
};
