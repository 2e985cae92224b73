#include "editor/items/CropItem.h"

#include "editor/EditorScene.h"
#include "editor/items/ItemGeometry.h"

#include <QGraphicsSceneMouseEvent>

void CropItem::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    QGraphicsRectItem::mouseMoveEvent(event);
    if (flags() & ItemIsMovable)
        return;
    setRect(
        ItemGeometry::dragRect(start, event->scenePos(), event->modifiers() & Qt::ShiftModifier) &
        scene()->sceneRect());
    setSelected(true);
}

void CropItem::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    QGraphicsRectItem::mouseReleaseEvent(event);
    if (flags() & ItemIsMovable)
        return;
    ungrabMouse();
    setFlag(ItemIsMovable);
    setFlag(ItemIsSelectable, false);
    // The crop clears the scene, this item included: it runs once the scene has finished
    // delivering the release.
    if (auto *editorScene = qobject_cast<EditorScene *>(scene())) {
        const QRectF area = rect();
        QMetaObject::invokeMethod(
            editorScene,
            [editorScene, area, this] {
                // A band dragged wholly outside the picture crops nothing; only its own item
                // goes, if nothing (an undo) has cleared the scene meanwhile.
                if (!editorScene->crop(area) && editorScene->items().contains(this))
                    delete this;
            },
            Qt::QueuedConnection);
    }
}
