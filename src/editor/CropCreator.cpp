#include "editor/CropCreator.h"

#include "editor/EditorScene.h"
#include "editor/items/CropItem.h"

int CropCreator::width() const
{
    return 0;
}

QColor CropCreator::color() const
{
    return QColor();
}

QString CropCreator::name() const
{
    return QStringLiteral("Crop");
}

IItemCommand *CropCreator::command(EditorScene *, const QPointF &)
{
    return nullptr;
}

QGraphicsItem *CropCreator::createItem(EditorScene *scene, const QPointF &pressPos)
{
    // Rendered only to settle the scene: selection cleared, text editing ended and the scene
    // rectangle grown to hold every item, so the crop can reach all of them.
    scene->renderToPixmap(true);
    auto *item = new CropItem(pressPos);
    addDrawnItem(scene, item);
    item->setPen(Qt::NoPen);
    // The crop tool has no width of its own: a click crops a square as wide as the pen left
    // by the previous tool.
    const qreal side = scene->pen().widthF();
    item->setRect(QRectF(pressPos, QSizeF(side, side)));
    return item;
}
