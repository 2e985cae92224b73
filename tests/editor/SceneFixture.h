#pragma once

#include "editor/EditorScene.h"

#include <QGraphicsView>
#include <QEvent>
#include <QImage>

// An editor scene over a plain picture, shown in an offscreen view and driven the way a user
// drives it: mouse events on the view's viewport, keys on the view. Positions are in scene
// coordinates.
class SceneFixture
{
public:
    explicit SceneFixture(const QSize &size = QSize(200, 150), const QColor &fill = Qt::white);

    void press(const QPointF &pos, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
               Qt::MouseButton button = Qt::LeftButton);
    void move(const QPointF &pos, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void release(const QPointF &pos, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                 Qt::MouseButton button = Qt::LeftButton);
    // Press, one move per point, release at the last point.
    void drag(const QList<QPointF> &points, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Draws with the tool of a mode and returns the item the drag made (the top item).
    QGraphicsItem *draw(int mode, const QList<QPointF> &points,
                        Qt::KeyboardModifiers modifiers = Qt::NoModifier);

    // The published picture.
    QImage render();
    // Annotations only (the picture item excluded), in stacking order.
    QList<QGraphicsItem *> annotations() const;

    EditorScene scene;
    QGraphicsView view;

private:
    void send(QEvent::Type type, const QPointF &pos, Qt::MouseButton button,
              Qt::KeyboardModifiers modifiers);

    Qt::MouseButtons held;
};
