#pragma once

#include <QGraphicsRectItem>
#include <QPixmap>

class QGraphicsPixmapItem;

// Hides an area of the picture behind a blurred copy of what lies beneath it. The area is
// dragged out on a snapshot of the rendered scene and clipped to the scene rectangle; once
// drawn, the blur can only be undone, not moved or restyled.
class BlurItem : public QGraphicsRectItem
{
public:
    enum
    {
        Type = QGraphicsItem::UserType + 'B'
    };

    BlurItem(const QPointF &start, const QPixmap &snapshot);

    int type() const override { return Type; }

    // Shows the part of the snapshot (rendered from the scene rectangle) under the area.
    void updatePixmap(const QPixmap &snapshot);

    QGraphicsPixmapItem *pixmapItem() const { return blurred; }

protected:
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;

private:
    QGraphicsPixmapItem *blurred;
    QPixmap snapshot;
    QPointF start;
};
