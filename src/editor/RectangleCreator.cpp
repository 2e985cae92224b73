#include "editor/RectangleCreator.h"

#include "editor/EditorScene.h"
#include "editor/items/RectangleItem.h"

QString RectangleCreator::name() const
{
    return QStringLiteral("Rectangle");
}

QGraphicsItem *RectangleCreator::createItem(EditorScene *scene, const QPointF &pressPos)
{
    auto *item = new RectangleItem(pressPos);
    addDrawnItem(scene, item);
    QPen pen = scene->pen();
    pen.setJoinStyle(Qt::MiterJoin);
    item->setPen(pen);
    item->setRect(QRectF(pressPos, QSizeF(0, 0)));
    return item;
}
