/*
 * Drives the blur tool (mode 9) and the crop tool (mode 10) through SceneFixture's simulated
 * drags, then checks item geometry, the rendered picture, the scene rect and the undo stack. Blurs
 * must stay inside the picture, soften what lies below them and refresh when an item beneath them
 * moves. Crops must keep the right area, reduce the history to one step and bring back the
 * flattened picture on undo. Crop results are checked with QTRY macros, which retry until the
 * scene rect matches.
 */
#include "SceneFixture.h"

#include "editor/items/BlurItem.h"

#include <QGraphicsPixmapItem>
#include <QTest>
#include <QUndoStack>

namespace {

// A picture whose every pixel differs from its neighbours, so a crop shows exactly what it
// kept.
QImage gradient(const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y) {
        // Red carries x and green carries y, and both stay below 256 in a 200x150 picture, so
        // every pixel's colour names its own position.
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(x, y, (x * 7 + y * 3) % 256));
    }
    return image;
}

bool isGrey(QRgb pixel)
{
    // Only red is tested, with a 30-unit margin from black (0) and white (255): a blended 128
    // passes, while 0 or 255 fails.
    return qRed(pixel) > 30 && qRed(pixel) < 225;
}

} // namespace

// Blurs show a blurred copy of what lies below them; crops flatten and cut the picture.
class TestBlurCrop : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void blurIsClippedToTheScene();
    void blurBlursThePicture();
    void blurFollowsMovedItems();
    void cropClickTakesThePenWidth();
    void cropDrag_data();
    void cropDrag();
    void cropUndoGivesTheFlattenedPicture();
    void cropOutsideThePictureKeepsIt();
};

void TestBlurCrop::blurIsClippedToTheScene()
{
    SceneFixture f;
    // The drag ends at (260, 200), past the 200x150 picture, so the blur's rect is cut to (150,
    // 100)-(200, 150) and its pixmap to 50x50.
    auto *blur = static_cast<BlurItem *>(f.draw(9, {{150, 100}, {230, 160}, {260, 200}}));
    QCOMPARE(blur->type(), int(QGraphicsItem::UserType) + 66);
    QCOMPARE(blur->rect(), QRectF(150, 100, 50, 50));
    QCOMPARE(blur->pixmapItem()->offset(), QPointF(150, 100));
    QCOMPARE(blur->pixmapItem()->pixmap().size(), QSize(50, 50));
    // A finished blur can be neither selected nor moved, and does not grow the picture.
    QVERIFY(!(blur->flags() & (QGraphicsItem::ItemIsSelectable | QGraphicsItem::ItemIsMovable)));
    QCOMPARE(f.render().size(), QSize(200, 150));
}

void TestBlurCrop::blurBlursThePicture()
{
    // Black on the left half, white on the right.
    QImage picture(200, 150, QImage::Format_ARGB32);
    picture.fill(Qt::white);
    for (int y = 0; y < 150; ++y) {
        for (int x = 0; x < 100; ++x)
            picture.setPixel(x, y, qRgb(0, 0, 0));
    }
    SceneFixture f;
    f.scene.setImage(picture);
    f.draw(9, {{60, 20}, {140, 120}});
    const QImage image = f.render();
    // Columns 98 and 101 lie on either side of the black/white border at x = 100 inside the blur,
    // so each mixes both sides; at y = 145, below the blur, the border stays sharp.
    QVERIFY(isGrey(image.pixel(98, 70)));
    QVERIFY(isGrey(image.pixel(101, 70)));
    QCOMPARE(image.pixel(98, 145), qRgb(0, 0, 0));
    QCOMPARE(image.pixel(101, 145), qRgb(255, 255, 255));
}

void TestBlurCrop::blurFollowsMovedItems()
{
    SceneFixture f;
    // Ctrl fills the rectangle red; it starts clear of the blur, so the probe at the blur's centre
    // is not red.
    f.draw(1, {{20, 20}, {60, 60}}, Qt::ControlModifier);
    f.draw(9, {{100, 10}, {190, 100}});
    auto isRed = [&f] {
        const QRgb pixel = f.render().pixel(145, 55);
        return qRed(pixel) > qGreen(pixel) + 40;
    };
    QVERIFY(!isRed());

    // Moving the rectangle under the blur re-blurs the blur over the new picture.
    f.scene.setMode(0);
    // Grabbing the rectangle at (40, 40) and letting go at (125, 35) shifts it by (85, -5) to
    // (105, 15)-(145, 55), whose corner reaches the probe at (145, 55).
    f.drag({{40, 40}, {90, 50}, {125, 35}});
    QVERIFY(isRed());
    f.scene.undoStack()->undo();
    QVERIFY(!isRed());
    f.scene.undoStack()->redo();
    QVERIFY(isRed());
}

void TestBlurCrop::cropClickTakesThePenWidth()
{
    SceneFixture f(QSize(1, 1));
    const QImage picture = gradient(QSize(200, 150));
    f.scene.setImage(picture);
    f.scene.setMode(4); // the arrow tool leaves its width 3 in the pen
    // A click makes a zero-size band, so the crop keeps a square as wide as the pen: 3x3 from (50,
    // 40), recorded as one undo step.
    f.draw(10, {{50, 40}});
    QTRY_COMPARE(f.scene.sceneRect(), QRectF(0, 0, 3, 3));
    QCOMPARE(f.render(), picture.copy(50, 40, 3, 3));
    QCOMPARE(f.scene.undoStack()->count(), 1);
}

void TestBlurCrop::cropDrag_data()
{
    QTest::addColumn<QPointF>("start");
    QTest::addColumn<QPointF>("end");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QRect>("kept");

    QTest::newRow("down right") << QPointF(20, 10) << QPointF(120, 90) << 0
                                << QRect(20, 10, 100, 80);
    QTest::newRow("up left") << QPointF(120, 90) << QPointF(20, 10) << 0 << QRect(20, 10, 100, 80);
    QTest::newRow("beyond the edge")
        << QPointF(150, 100) << QPointF(300, 250) << 0 << QRect(150, 100, 50, 50);
    // From (120, 90) to (20, 60) spans 100 by 30; the square takes the smaller side, 30, anchored
    // at the start corner, which gives (90, 60)-(120, 90).
    QTest::newRow("Shift: square")
        << QPointF(120, 90) << QPointF(20, 60) << int(Qt::ShiftModifier) << QRect(90, 60, 30, 30);
}

void TestBlurCrop::cropDrag()
{
    QFETCH(QPointF, start);
    QFETCH(QPointF, end);
    QFETCH(int, modifiers);
    QFETCH(QRect, kept);

    SceneFixture f;
    const QImage picture = gradient(QSize(200, 150));
    f.scene.setImage(picture);
    f.draw(10, {start, (start + end) / 2, end}, Qt::KeyboardModifiers(modifiers));
    QTRY_COMPARE(f.scene.sceneRect(), QRectF(QPointF(0, 0), kept.size()));
    QCOMPARE(f.render(), picture.copy(kept));
    QCOMPARE(f.scene.items().size(), 1);
}

void TestBlurCrop::cropUndoGivesTheFlattenedPicture()
{
    SceneFixture f;
    f.scene.setImage(gradient(QSize(200, 150)));
    QGraphicsItem *kept = f.draw(1, {{20, 20}, {80, 80}}, Qt::ControlModifier);
    f.draw(2, {{100, 20}, {180, 80}});
    f.draw(5, {{10, 100}, {190, 140}});
    f.scene.undoStack()->undo(); // the undone pen stroke dies with the history
    const QImage full = f.render();

    f.draw(10, {{10, 10}, {110, 110}});
    QTRY_COMPARE(f.scene.sceneRect(), QRectF(0, 0, 100, 100));
    // The crop replaces the whole history, so only its own step remains.
    QCOMPARE(f.scene.undoStack()->count(), 1);
    QCOMPARE(f.render(), full.copy(10, 10, 100, 100));

    f.scene.undoStack()->undo();
    QCOMPARE(f.scene.sceneRect(), QRectF(0, 0, 200, 150));
    // Undo brings back the picture with the rectangle and the ellipse burnt in, not the separate
    // items.
    QCOMPARE(f.render(), full);
    QVERIFY(f.annotations().isEmpty());
    QVERIFY(!f.scene.items().contains(kept));
    f.scene.undoStack()->redo();
    QCOMPARE(f.render(), full.copy(10, 10, 100, 100));
}

void TestBlurCrop::cropOutsideThePictureKeepsIt()
{
    SceneFixture f;
    // The whole band lies below and to the right of the 200x150 picture.
    f.draw(10, {{230, 170}, {300, 200}});
    // The band is gone and nothing was cropped.
    QTRY_VERIFY(f.annotations().isEmpty());
    QCOMPARE(f.scene.sceneRect(), QRectF(0, 0, 200, 150));
    QCOMPARE(f.scene.undoStack()->count(), 0);
}

QTEST_MAIN(TestBlurCrop)
#include "tst_blurcrop.moc"
