/*
 * Hosts an editor scene in a real view for tests. The constructor loads a solid picture, shows the
 * view and waits until it is active, and the input helpers turn scene coordinates into synthetic
 * mouse events on the viewport. The held member tracks pressed buttons between press() and
 * release(), so each event carries the current buttons state. draw() combines a mode switch with a
 * drag and returns the item it created, while render() and annotations() read the result back.
 */
#include "SceneFixture.h"

#include <QApplication>
#include <QGraphicsPixmapItem>
#include <QMouseEvent>
#include <QTest>

SceneFixture::SceneFixture(const QSize &size, const QColor &fill)
{
    QImage picture(size, QImage::Format_ARGB32);
    picture.fill(fill);
    scene.setImage(picture);
    view.setScene(&scene);
    // Top-left alignment without a frame puts the picture at the viewport origin. The 200-pixel
    // margin leaves room around it, so scene positions map predictably.
    view.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    view.setFrameShape(QFrame::NoFrame);
    // Mouse tracking lets moves without a pressed button reach the scene.
    view.setMouseTracking(true);
    view.resize(size + QSize(200, 200));
    view.show();
    view.activateWindow();
    view.setFocus(Qt::OtherFocusReason);
    // QVERIFY fails the running test if the view never becomes active, which keyClick() in key()
    // depends on.
    QVERIFY(QTest::qWaitForWindowActive(&view));
}

void SceneFixture::send(QEvent::Type type, const QPointF &pos, Qt::MouseButton button,
                        Qt::KeyboardModifiers modifiers)
{
    const QPointF local = view.mapFromScene(pos);
    // The buttons state comes from held rather than from button, so moves during a drag report the
    // pressed button.
    QMouseEvent event(type, local, view.viewport()->mapToGlobal(local), button, held, modifiers);
    QApplication::sendEvent(view.viewport(), &event);
}

void SceneFixture::press(const QPointF &pos, Qt::KeyboardModifiers modifiers,
                         Qt::MouseButton button)
{
    // Set before sending, so a press already reports its button as held; release() clears it
    // before sending for the opposite effect.
    held |= button;
    send(QEvent::MouseButtonPress, pos, button, modifiers);
}

void SceneFixture::move(const QPointF &pos, Qt::KeyboardModifiers modifiers)
{
    send(QEvent::MouseMove, pos, Qt::NoButton, modifiers);
}

void SceneFixture::release(const QPointF &pos, Qt::KeyboardModifiers modifiers,
                           Qt::MouseButton button)
{
    held &= ~button;
    send(QEvent::MouseButtonRelease, pos, button, modifiers);
}

void SceneFixture::drag(const QList<QPointF> &points, Qt::KeyboardModifiers modifiers)
{
    // points must not be empty. The last point gets a move and then the release, and a single
    // point is only pressed and released.
    press(points.first(), modifiers);
    for (const QPointF &point : points.mid(1))
        move(point, modifiers);
    release(points.last(), modifiers);
}

void SceneFixture::key(int key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(&view, Qt::Key(key), modifiers);
}

QGraphicsItem *SceneFixture::draw(int mode, const QList<QPointF> &points,
                                  Qt::KeyboardModifiers modifiers)
{
    scene.setMode(mode);
    // The items present before the drag are remembered, so the first new top-level item can be
    // returned, or nullptr if the drag created none.
    const QList<QGraphicsItem *> before = annotations();
    drag(points, modifiers);
    for (QGraphicsItem *item : annotations()) {
        if (!before.contains(item))
            return item;
    }
    return nullptr;
}

QImage SceneFixture::render()
{
    // Converted to ARGB32 so pixel checks see one format whatever the pixmap uses.
    return scene.renderToPixmap(true).toImage().convertToFormat(QImage::Format_ARGB32);
}

QList<QGraphicsItem *> SceneFixture::annotations() const
{
    QList<QGraphicsItem *> result;
    const QList<QGraphicsItem *> all = scene.items(Qt::AscendingOrder);
    for (QGraphicsItem *item : all) {
        // Child items and pixmap items are skipped, leaving top-level items in ascending stacking
        // order.
        if (!item->parentItem() && item->type() != QGraphicsPixmapItem::Type)
            result.append(item);
    }
    return result;
}
