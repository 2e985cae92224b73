#include "editor/EllipseCreator.h"

#include "editor/EditorScene.h"
#include "editor/items/EllipseItem.h"

QString EllipseCreator::name() const
{
    return QStringLiteral("Ellipse");
}

QGraphicsItem *EllipseCreator::createItem(EditorScene *scene, const QPointF &pressPos)
{
    auto *item = new EllipseItem(pressPos);
    addDrawnItem(scene, item);
    item->setPen(scene->pen());
    item->setRect(QRectF(pressPos, QSizeF(0, 0)));
    return item;
}
