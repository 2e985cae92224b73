/*
 * Drags out a blur area: each move clips the dragged rectangle to the scene, puts the child pixmap
 * item at its corner and cuts the matching piece from the snapshot, which the child's blur effect
 * then softens. The release fixes the area and drops the snapshot.
 */
#include "editor/items/BlurItem.h"

#include "editor/items/ItemGeometry.h"

#include <QGraphicsBlurEffect>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QPen>
#include <QtMath>

BlurItem::BlurItem(const QPointF &start, const QPixmap &snapshot)
    : blurred(new QGraphicsPixmapItem(this)), snapshot(snapshot), start(start)
{
    auto *effect = new QGraphicsBlurEffect;
    effect->setBlurRadius(6.0);
    effect->setBlurHints(QGraphicsBlurEffect::PerformanceHint);
    blurred->setGraphicsEffect(effect);
    setFlags(QGraphicsItem::ItemIsSelectable);
    setPen(Qt::NoPen);
}

void BlurItem::updatePixmap(const QPixmap &snapshot)
{
    // An empty area before the first move has nothing to copy.
    if (rect().isNull())
        return;
    const QRectF sceneRect = scene() ? scene()->sceneRect() : QRectF();
    // Snapshot pixel 0,0 is the scene rectangle's corner: with a scene rect starting at
    // (-100,-50), scene point (-80,-40) lands on pixel (20,10).
    const QTransform toSnapshot =
        sceneTransform() * QTransform::fromTranslate(qAbs(sceneRect.left()), qAbs(sceneRect.top()));
    const QRectF area = toSnapshot.mapRect(rect());
    const QRect pixels(qRound(area.left()), qRound(area.top()), qRound(area.width()),
                       qRound(area.height()));
    blurred->setPixmap(snapshot.copy(pixels));
}

void BlurItem::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    QGraphicsRectItem::mouseMoveEvent(event);
    const QRectF area =
        ItemGeometry::dragRect(start, event->scenePos(), false) & scene()->sceneRect();
    setRect(area);
    setSelected(true);
    if (blurred->offset() != area.topLeft())
        blurred->setOffset(area.topLeft());
    updatePixmap(snapshot);
}

void BlurItem::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    ungrabMouse();
    setFlag(QGraphicsItem::ItemIsSelectable, false);
    snapshot = QPixmap();
    QGraphicsRectItem::mouseReleaseEvent(event);
}
