/*
 * Makes the arrow tool's item: an ArrowItem started at the press, drawn with the scene's pen.
 */
#include "editor/ArrowCreator.h"

#include "editor/EditorScene.h"
#include "editor/items/ArrowItem.h"

QString ArrowCreator::name() const
{
    return QStringLiteral("Arrow");
}

QGraphicsItem *ArrowCreator::createItem(EditorScene *scene, const QPointF &pressPos)
{
    return draw<ArrowItem>(scene, pressPos, scene->pen());
}
