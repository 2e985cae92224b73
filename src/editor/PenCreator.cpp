#include "editor/PenCreator.h"

#include "editor/EditorScene.h"
#include "editor/items/PenItem.h"

QString PenCreator::name() const
{
    return QStringLiteral("Pen");
}

QGraphicsItem *PenCreator::createItem(EditorScene *scene, const QPointF &pressPos)
{
    auto *item = new PenItem(pressPos);
    addDrawnItem(scene, item);
    QPen pen = scene->pen();
    pen.setJoinStyle(Qt::RoundJoin);
    item->setPen(pen);
    QPainterPath path;
    path.moveTo(pressPos);
    item->setPath(path);
    return item;
}
