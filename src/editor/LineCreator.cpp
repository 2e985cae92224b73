#include "editor/LineCreator.h"

#include "editor/EditorScene.h"
#include "editor/items/LineItem.h"

QString LineCreator::name() const
{
    return QStringLiteral("Line");
}

QGraphicsItem *LineCreator::createItem(EditorScene *scene, const QPointF &pressPos)
{
    auto *item = new LineItem(pressPos);
    addDrawnItem(scene, item);
    item->setPen(scene->pen());
    item->setLine(QLineF(pressPos, pressPos));
    return item;
}
