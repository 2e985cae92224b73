/*
 * Checks what each drawing tool builds from a press, its moves and a release, driven through
 * SceneFixture: the item type, its geometry, its pen and brush, and for strokes and arrowheads the
 * rendered pixels. Shift limits lines and stroke segments to 45-degree steps and shapes to
 * squares, Ctrl fills shapes, and the rows pin the exact numbers these rules give. Each
 * data-driven slot pairs a _data function of named rows with a body that fetches the row's columns
 * by name.
 */
#include "SceneFixture.h"

#include "editor/items/ArrowItem.h"
#include "editor/items/EllipseItem.h"
#include "editor/items/LineItem.h"
#include "editor/items/RectangleItem.h"
#include "editor/items/StrokeItem.h"

#include <QTest>
#include <QUndoStack>

using Points = QList<QPointF>;

namespace {

bool near(const QPointF &a, const QPointF &b)
{
    // Snapped geometry carries rounding error, so points are compared to within a hundredth of a
    // pixel.
    return QLineF(a, b).length() < 0.01;
}

} // namespace

// What each drawing tool makes of a press, the moves and the release.
class TestEditorItems : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lines_data();
    void lines();
    void arrowHead_data();
    void arrowHead();
    void arrowStyle();
    void shapes_data();
    void shapes();
    void lastMoveDecidesFill();
    void finishedShapesKeepTheirGeometry();
    void strokeEnds_data();
    void strokeEnds();
    void strokeShiftSegment();
    void markerTint();
};

void TestEditorItems::lines_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QPointF>("start");
    QTest::addColumn<QPointF>("cursor");
    QTest::addColumn<bool>("shift");
    QTest::addColumn<QPointF>("end");

    // Modes 3 and 4 are the line and arrow tools; both run the same rows, with the tool's name put
    // in front of each row name.
    for (int mode : {3, 4}) {
        const QByteArray tool = mode == 3 ? "line " : "arrow ";
        QTest::newRow(tool + "free")
            << mode << QPointF(20, 20) << QPointF(80, 50) << false << QPointF(80, 50);
        // 0.7 degrees below the horizontal is 359.3, which snaps down to 315.
        QTest::newRow(tool + "359 snaps to 315") << mode << QPointF(20, 20) << QPointF(100, 21)
                                                 << true << QPointF(20 + 56.57302, 20 + 56.57302);
        // Snapping keeps the cursor's distance from the start: (100, 21) is 80.006 from (20, 20),
        // and 80.006 / sqrt(2) = 56.573 along each axis at 315 degrees.
        QTest::newRow(tool + "horizontal stays")
            << mode << QPointF(20, 20) << QPointF(100, 20) << true << QPointF(100, 20);
        // 44.71 degrees snaps down to 0.
        QTest::newRow(tool + "44.7 snaps to 0")
            << mode << QPointF(20, 140) << QPointF(120, 41) << true << QPointF(20 + 140.716, 140);
        // In the row above, (120, 41) lies 100 right of and 99 above (20, 140), 140.716 away, so
        // the snapped end lies 140.716 to the right. Straight up is 90 degrees, a multiple of 45,
        // so it stays.
        QTest::newRow(tool + "upwards stays")
            << mode << QPointF(50, 100) << QPointF(50, 20) << true << QPointF(50, 20);
    }
}

void TestEditorItems::lines()
{
    QFETCH(int, mode);
    QFETCH(QPointF, start);
    QFETCH(QPointF, cursor);
    QFETCH(bool, shift);
    QFETCH(QPointF, end);

    SceneFixture f;
    // Start, midpoint and cursor make one press, moves and a release; the modifier applies to the
    // whole drag.
    QGraphicsItem *item = f.draw(mode, {start, (start + cursor) / 2, cursor},
                                 shift ? Qt::ShiftModifier : Qt::NoModifier);
    QVERIFY(item->flags() & QGraphicsItem::ItemIsMovable);
    // A finished line or arrow stays movable and is left selected.
    QVERIFY(item->isSelected());
    if (mode == 3) {
        // 6 is QGraphicsLineItem::Type.
        QCOMPARE(item->type(), 6);
        const QLineF line = static_cast<LineItem *>(item)->line();
        QCOMPARE(line.p1(), start);
        QVERIFY2(near(line.p2(), end),
                 qPrintable(QStringLiteral("%1,%2").arg(line.p2().x()).arg(line.p2().y())));
    } else {
        QCOMPARE(item->type(), int(QGraphicsItem::UserType) + 65);
        auto *arrow = static_cast<ArrowItem *>(item);
        // Element 1 of the head's path is the tip. mapToParent puts it in the arrow's coordinates,
        // which match the scene's while the arrow sits at (0, 0).
        const QPointF tip = arrow->head()->mapToParent(arrow->head()->path().elementAt(1));
        QVERIFY(near(tip, end));
        // The shaft stops at the head's notch, 10 pixels short of the tip.
        QCOMPARE(arrow->line().p1(), start);
        QVERIFY(qAbs(QLineF(arrow->line().p2(), tip).length() - 10) < 0.01);
        // The shaft keeps the same direction as the snapped line.
        QVERIFY(qAbs(arrow->line().angle() - QLineF(start, end).angle()) < 0.01);
    }
}

void TestEditorItems::arrowHead_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<qreal>("outline");
    QTest::addColumn<bool>("larger");
    // At width 3 the head's outline is 1 pixel; from width 4 up it matches the shaft. arrowStyle
    // shows that width 2 also gives 1.
    QTest::newRow("3: hairline") << 3 << 1.0 << false;
    QTest::newRow("4: as wide as the shaft") << 4 << 4.0 << true;
    QTest::newRow("9") << 9 << 9.0 << true;
}

void TestEditorItems::arrowHead()
{
    QFETCH(int, width);
    QFETCH(qreal, outline);
    QFETCH(bool, larger);

    SceneFixture f;
    // The width is set on the scene's pen before drawing, so the new arrow picks it up.
    f.scene.pen().setWidth(width);
    auto *arrow = static_cast<ArrowItem *>(f.draw(4, {{20, 60}, {100, 60}}));
    QGraphicsPathItem *head = arrow->head();
    QCOMPARE(head->pen().widthF(), outline);
    QCOMPARE(head->pen().joinStyle(), Qt::MiterJoin);
    QCOMPARE(head->pen().color(), QColor(0xD6, 0x08, 0x08));
    QCOMPARE(head->brush().color(), QColor(0xD6, 0x08, 0x08));
    // The dart's back corners at (85, 65) and (85, 55) lie 15 behind the tip at (100, 60) and span
    // 10. The notch at (90, 60) is where the shaft ends.
    QCOMPARE(head->path().toFillPolygon(),
             QPolygonF({{85, 65}, {100, 60}, {85, 55}, {90, 60}, {85, 65}}));

    // The head is drawn; a wide outline makes it visibly larger than the dart itself.
    const QImage image = f.render();
    QCOMPARE(image.pixel(95, 60), qRgb(0xD6, 0x08, 0x08));
    // (84, 53) lies just outside the back corner at (85, 55), so only a thick outline reaches it.
    QCOMPARE(image.pixel(84, 53) != qRgb(255, 255, 255), larger);
    // (80, 45) is far enough out that even the 9-wide outline misses it.
    QCOMPARE(image.pixel(80, 45), qRgb(255, 255, 255));
}

void TestEditorItems::arrowStyle()
{
    SceneFixture f;
    auto *arrow = static_cast<ArrowItem *>(f.draw(4, {{20, 60}, {20, 120}}));
    // Pointing down: the dart is turned with the shaft.
    QVERIFY(near(arrow->line().p2(), QPointF(20, 110)));

    arrow->setColor(Qt::blue);
    QCOMPARE(arrow->pen().color(), QColor(Qt::blue));
    QCOMPARE(arrow->head()->pen().color(), QColor(Qt::blue));
    QCOMPARE(arrow->head()->brush().color(), QColor(Qt::blue));
    arrow->setWidth(6);
    QCOMPARE(arrow->pen().widthF(), 6.0);
    QCOMPARE(arrow->head()->pen().widthF(), 6.0);
    arrow->setWidth(2);
    QCOMPARE(arrow->head()->pen().widthF(), 1.0);
    // At width 2 the head is back to the bare 15x10 dart.
    QCOMPARE(arrow->head()->path().boundingRect().size(), QSizeF(15, 10));

    // An arrow made by a click has no head, and its colour and width still change.
    auto *dot = static_cast<ArrowItem *>(f.draw(4, {{50, 50}}));
    // A click gives no direction, so no head is built; setColor and setWidth then act on the pen
    // alone.
    QVERIFY(!dot->head());
    dot->setColor(Qt::green);
    dot->setWidth(5);
    // The dot keeps the scene pen's square cap and bevel join, with the new colour and width.
    QCOMPARE(dot->pen(), QPen(QBrush(Qt::green), 5, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
}

void TestEditorItems::shapes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QPointF>("start");
    QTest::addColumn<QPointF>("cursor");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QRectF>("rect");

    QTest::newRow("down right") << 1 << QPointF(20, 20) << QPointF(120, 60) << 0
                                << QRectF(20, 20, 100, 40);
    QTest::newRow("up left is normalised")
        << 1 << QPointF(120, 60) << QPointF(20, 20) << 0 << QRectF(20, 20, 100, 40);
    QTest::newRow("Shift: 100x40 gives 40x40") << 1 << QPointF(20, 20) << QPointF(120, 60)
                                               << int(Qt::ShiftModifier) << QRectF(20, 20, 40, 40);
    // From (120, 100) to (20, 60) spans 100 by 40, so the side is 40 and the start corner stays:
    // the rect runs from (80, 60) to (120, 100).
    QTest::newRow("Shift up left keeps the start corner")
        << 1 << QPointF(120, 100) << QPointF(20, 60) << int(Qt::ShiftModifier)
        << QRectF(80, 60, 40, 40);
    QTest::newRow("Control fills") << 1 << QPointF(20, 20) << QPointF(120, 60)
                                   << int(Qt::ControlModifier) << QRectF(20, 20, 100, 40);
    QTest::newRow("ellipse up right")
        << 2 << QPointF(20, 100) << QPointF(120, 20) << 0 << QRectF(20, 20, 100, 80);
    // Shift and Ctrl together turn a 40 by 110 drag into a filled 40x40 ellipse.
    QTest::newRow("filled ellipse square")
        << 2 << QPointF(20, 20) << QPointF(60, 130) << int(Qt::ShiftModifier | Qt::ControlModifier)
        << QRectF(20, 20, 40, 40);
    // Unlike a blur, a shape past the picture's edge keeps its full size.
    QTest::newRow("beyond the picture is not clipped")
        << 1 << QPointF(150, 100) << QPointF(260, 190) << 0 << QRectF(150, 100, 110, 90);
}

void TestEditorItems::shapes()
{
    QFETCH(int, mode);
    QFETCH(QPointF, start);
    QFETCH(QPointF, cursor);
    QFETCH(int, modifiers);
    QFETCH(QRectF, rect);

    SceneFixture f;
    QGraphicsItem *item = f.draw(mode, {start, cursor}, Qt::KeyboardModifiers(modifiers));
    auto *shape = dynamic_cast<QAbstractGraphicsShapeItem *>(item);
    QVERIFY(shape);
    // Ctrl fills with the pen colour, the default red.
    const bool filled = modifiers & Qt::ControlModifier;
    QCOMPARE(shape->brush().style(), filled ? Qt::SolidPattern : Qt::NoBrush);
    if (filled)
        QCOMPARE(shape->brush().color(), QColor(0xD6, 0x08, 0x08));
    if (mode == 1) {
        // 3 and 4 are QGraphicsRectItem::Type and QGraphicsEllipseItem::Type.
        QCOMPARE(item->type(), 3);
        QCOMPARE(static_cast<RectangleItem *>(item)->rect(), rect);
        // Rectangles get a mitre join, while ellipses keep the scene pen's bevel join.
        QCOMPARE(shape->pen().joinStyle(), Qt::MiterJoin);
    } else {
        QCOMPARE(item->type(), 4);
        QCOMPARE(static_cast<EllipseItem *>(item)->rect(), rect);
        QCOMPARE(shape->pen().joinStyle(), Qt::BevelJoin);
    }
}

void TestEditorItems::lastMoveDecidesFill()
{
    SceneFixture f;
    f.scene.setMode(1);
    f.press({20, 20});
    // Ctrl is held on the middle move only, and the last move, made without it, leaves the
    // rectangle unfilled.
    f.move({60, 60}, Qt::ControlModifier);
    f.move({80, 70});
    f.release({80, 70});
    auto *rect = static_cast<RectangleItem *>(f.annotations().first());
    QCOMPARE(rect->brush().style(), Qt::NoBrush);
}

void TestEditorItems::finishedShapesKeepTheirGeometry()
{
    SceneFixture f;
    auto *rect = static_cast<RectangleItem *>(f.draw(1, {{20, 20}, {60, 60}}));
    // The pen changes later do not reach the finished item; a drag in a drawing mode starts
    // a new item instead of reshaping this one.
    f.scene.pen().setColor(Qt::blue);
    // The second drag starts at (40, 40), inside the first rectangle, yet it makes a new
    // rectangle.
    f.draw(1, {{40, 40}, {90, 90}});
    QCOMPARE(rect->rect(), QRectF(20, 20, 40, 40));
    QCOMPARE(rect->pen().color(), QColor(0xD6, 0x08, 0x08));
    QCOMPARE(f.annotations().size(), 2);
}

void TestEditorItems::strokeEnds_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("cap");
    QTest::addColumn<qreal>("opacity");
    QTest::addColumn<QList<bool>>("painted");

    // Probes around the start of a 16 pixels wide stroke from (50, 75) to the right:
    // (43, 68) in the square cap's corner, (47, 75) before the start, (51, 75) on the stroke.
    QTest::newRow("pen: square") << 5 << int(Qt::SquareCap) << 1.0 << QList<bool>{true, true, true};
    // Half the width is 8. A square cap reaches back to x = 42 and covers (43, 68). A round cap of
    // radius 8 misses that point, which is 9.9 from (50, 75), but covers (47, 75). A flat cap ends
    // at x = 50.
    QTest::newRow("brush: round") << 7 << int(Qt::RoundCap) << 1.0
                                  << QList<bool>{false, true, true};
    // The marker is also drawn at half opacity.
    QTest::newRow("marker: flat") << 8 << int(Qt::FlatCap) << 0.5
                                  << QList<bool>{false, false, true};
}

void TestEditorItems::strokeEnds()
{
    QFETCH(int, mode);
    QFETCH(int, cap);
    QFETCH(qreal, opacity);
    QFETCH(QList<bool>, painted);

    SceneFixture f;
    f.scene.pen().setWidth(16);
    auto *stroke = static_cast<QGraphicsPathItem *>(f.draw(mode, {{50, 75}, {100, 75}, {150, 75}}));
    // 2 is QGraphicsPathItem::Type; the path holds one element per drawn point.
    QCOMPARE(stroke->type(), 2);
    QCOMPARE(int(stroke->pen().capStyle()), cap);
    QCOMPARE(stroke->pen().joinStyle(), Qt::RoundJoin);
    QCOMPARE(stroke->pen().widthF(), 16.0);
    QCOMPARE(stroke->opacity(), opacity);
    QCOMPARE(stroke->path().elementCount(), 3);

    const QImage image = f.render();
    const QList<QPoint> probes{{43, 68}, {47, 75}, {51, 75}};
    // Each probe must be painted exactly when its row says so; the index names the probe that
    // fails.
    for (int i = 0; i < probes.size(); ++i)
        QVERIFY2((image.pixel(probes[i]) != qRgb(255, 255, 255)) == painted[i],
                 QByteArray::number(i));
}

void TestEditorItems::strokeShiftSegment()
{
    SceneFixture f;
    f.scene.setMode(5);
    f.press({20, 20});
    f.move({40, 20});
    // While Shift is held one straight segment follows the cursor from (40, 20): 33.7 degrees
    // below the horizontal snaps down to 45 below.
    f.move({60, 21}, Qt::ShiftModifier);
    // Each Shift move replaces the straight segment instead of adding a point.
    f.move({90, 50}, Qt::ShiftModifier);
    f.move({100, 60}, Qt::ShiftModifier);
    f.move({120, 80});
    f.release({120, 80});
    const QPainterPath path = static_cast<QGraphicsPathItem *>(f.annotations().first())->path();
    // The elements are the press point, (40, 20), the snapped end, and (120, 80) from the last
    // free move; the three Shift moves leave one point.
    QCOMPARE(path.elementCount(), 4);
    QCOMPARE(QPointF(path.elementAt(1)), QPointF(40, 20));
    // From (40, 20) to (100, 60) is 72.11 long; at 45 degrees each axis gets 72.11 / sqrt(2) =
    // 50.99, so the end is near (90.99, 70.99).
    const qreal side = QLineF(40, 20, 100, 60).length() / std::sqrt(2.0);
    QVERIFY(near(path.elementAt(2), QPointF(40 + side, 20 + side)));
    QCOMPARE(QPointF(path.elementAt(3)), QPointF(120, 80));
}

void TestEditorItems::markerTint()
{
    SceneFixture f;
    f.scene.pen().setWidth(10);
    f.scene.pen().setColor(QColor(0xF3, 0xE0, 0x0E));
    // One stroke that crosses itself at (60, 60), and two strokes that meet at (100, 130).
    f.draw(8, {{20, 20}, {100, 100}, {100, 20}, {20, 100}});
    f.draw(8, {{20, 130}, {180, 130}});
    f.draw(8, {{100, 105}, {100, 145}});
    const QImage image = f.render();
    const QRgb single = image.pixel(40, 40);
    QVERIFY(single != qRgb(255, 255, 255));
    // Where one stroke crosses itself, the colour equals a single layer, so a stroke does not
    // darken on its own overlaps.
    QCOMPARE(image.pixel(60, 60), single);
    QCOMPARE(image.pixel(60, 130), single);
    // Where two separate strokes meet, the layers do stack: yellow has little blue, so the second
    // layer lowers blue further.
    QVERIFY(qBlue(image.pixel(100, 130)) < qBlue(single));
}

QTEST_MAIN(TestEditorItems)
#include "tst_editoritems.moc"
