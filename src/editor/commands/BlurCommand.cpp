#include "editor/commands/BlurCommand.h"

#include "editor/EditorScene.h"
#include "editor/items/BlurItem.h"

BlurCommand::BlurCommand(EditorScene *scene, const QPointF &pressPos, const QPixmap &snapshot)
    : ItemCommand(scene, pressPos, nullptr), snapshot(snapshot)
{}

void BlurCommand::createItem()
{
    auto *blur = new BlurItem(pressPos, snapshot);
    scene->addItem(blur);
    blur->grabMouse();
    createdItem = blur;
    // The item keeps its own copy only while it is being drawn.
    snapshot = QPixmap();
}
