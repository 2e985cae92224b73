/*
 * Base undoable item addition: the item is made lazily on the first redo and then moved into and
 * out of the scene, with ownership switching to match.
 */
#include "editor/commands/ItemCommand.h"

#include "editor/EditorItem.h"
#include "editor/EditorScene.h"

#include <QGraphicsItem>

ItemCommand::ItemCommand(EditorScene *scene, const QPointF &pressPos, EditorItem *tool)
    : pressPos(pressPos), tool(tool), scene(scene)
{}

ItemCommand::~ItemCommand()
{
    if (ownsItem)
        delete createdItem;
}

void ItemCommand::undo()
{
    // Once removed from the scene the item belongs to this command, so the destructor deletes it.
    ownsItem = true;
    if (createdItem)
        scene->removeItem(createdItem);
}

void ItemCommand::redo()
{
    // Back in the scene, the item is not deleted by the destructor.
    ownsItem = false;
    if (createdItem)
        scene->addItem(createdItem);
    else
        createItem();
}

bool ItemCommand::isValid()
{
    return true;
}

void ItemCommand::createItem()
{
    // With no tool nothing is made, and createdItem stays null, so the next redo tries again.
    if (tool)
        createdItem = tool->createItem(scene, pressPos);
}
