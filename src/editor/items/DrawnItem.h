#pragma once

#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QStyleOptionGraphicsItem>

// An annotation shaped by the drag that created it: it grabs the mouse from the press to the
// release, then becomes a fixed, movable shape. It never paints a selection outline.
template<class Base> class DrawnItem : public Base
{
public:
    // Items start as an empty shape at the press, so a click alone changes no pixel.
    explicit DrawnItem(const QPointF &start) : start(start) {}

    QPointF startPoint() const { return start; }

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override
    {
        if (isBlank())
            return;
        QStyleOptionGraphicsItem plain(*option);
        plain.state = QStyle::State_None;
        Base::paint(painter, &plain, widget);
    }

protected:
    // A click without a drag leaves an empty shape: an undo step that changes no pixel.
    virtual bool isBlank() const { return false; }

    bool isFinished() const { return this->flags() & QGraphicsItem::ItemIsMovable; }

    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override
    {
        Base::mouseReleaseEvent(event);
        if (isFinished())
            return;
        this->ungrabMouse();
        this->setFlag(QGraphicsItem::ItemIsMovable);
        if (QGraphicsScene *scene = this->scene())
            scene->clearSelection();
        this->setSelected(true);
    }

    QPointF start;
};
