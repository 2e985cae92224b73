/*
 * The blur tool reports width 0 and an invalid colour, so the window leaves the pen untouched and
 * disables the colour button in this mode.
 */
#include "editor/BlurCreator.h"

#include "editor/EditorScene.h"
#include "editor/commands/BlurCommand.h"

int BlurCreator::width() const
{
    return 0;
}

QColor BlurCreator::color() const
{
    return QColor();
}

QString BlurCreator::name() const
{
    return QStringLiteral("Blur");
}

IItemCommand *BlurCreator::command(EditorScene *scene, const QPointF &pressPos)
{
    // The command gets a fitted render of the whole scene to blur from.
    return new BlurCommand(scene, pressPos, scene->renderToPixmap(true));
}

QGraphicsItem *BlurCreator::createItem(EditorScene *, const QPointF &)
{
    // The blur command makes the item from its snapshot.
    return nullptr;
}
