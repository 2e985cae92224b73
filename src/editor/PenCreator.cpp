/*
 * Pen tool: it rounds the joins on a local copy of the scene's pen, so freehand corners look
 * smooth and the scene's own pen is left as it was.
 */
#include "editor/PenCreator.h"

#include "editor/EditorScene.h"
#include "editor/items/PenItem.h"

QString PenCreator::name() const
{
    return QStringLiteral("Pen");
}

QGraphicsItem *PenCreator::createItem(EditorScene *scene, const QPointF &pressPos)
{
    QPen pen = scene->pen();
    pen.setJoinStyle(Qt::RoundJoin);
    return draw<PenItem>(scene, pressPos, pen);
}
