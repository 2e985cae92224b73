/*
 * Line tool: named "Line", it draws a LineItem with the scene's pen as it is.
 */
#include "editor/LineCreator.h"

#include "editor/EditorScene.h"
#include "editor/items/LineItem.h"

QString LineCreator::name() const
{
    return QStringLiteral("Line");
}

QGraphicsItem *LineCreator::createItem(EditorScene *scene, const QPointF &pressPos)
{
    return draw<LineItem>(scene, pressPos, scene->pen());
}
