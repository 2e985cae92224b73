/*
 * Rectangle tool: it sets mitre joins on a local copy of the scene's pen, so the drawn
 * RectangleItem gets sharp corners and the scene's pen is not changed.
 */
#include "editor/RectangleCreator.h"

#include "editor/EditorScene.h"
#include "editor/items/RectangleItem.h"

QString RectangleCreator::name() const
{
    return QStringLiteral("Rectangle");
}

QGraphicsItem *RectangleCreator::createItem(EditorScene *scene, const QPointF &pressPos)
{
    QPen pen = scene->pen();
    pen.setJoinStyle(Qt::MiterJoin);
    return draw<RectangleItem>(scene, pressPos, pen);
}
