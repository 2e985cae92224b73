#pragma once

#include <QGraphicsRectItem>

// The rubber band of the crop tool; releasing it crops the whole picture to its area.
class CropItem : public QGraphicsRectItem
{
public:
    explicit CropItem(const QPointF &start) : start(start) {}

protected:
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;

private:
    QPointF start;
};
