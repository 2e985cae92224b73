#include "editor/ArrowCreator.h"

#include "editor/EditorScene.h"
#include "editor/items/ArrowItem.h"

QString ArrowCreator::name() const
{
    return QStringLiteral("Arrow");
}

QGraphicsItem *ArrowCreator::createItem(EditorScene *scene, const QPointF &pressPos)
{
    auto *item = new ArrowItem(pressPos);
    addDrawnItem(scene, item);
    item->setPen(scene->pen());
    item->setLine(QLineF(pressPos, pressPos));
    return item;
}
