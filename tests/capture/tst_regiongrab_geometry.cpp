/*
 * Checks the pure geometry of region selection with table-driven cases against a fixed 1280 by 800
 * window: building a rectangle from a press point and the pointer, dragging it, pulling its eight
 * handles, fitting it into a smaller window, locating and hit-testing the handles, and placing the
 * size label. Each _data slot fills rows, and its partner fetches them and compares the result of
 * one static RegionGrab call, so no widget is shown. Most expected rectangles use corners(), whose
 * inclusive corner points make the pixel counts explicit.
 */
#include "capture/RegionGrab.h"

#include <QTest>

namespace {

// Every case except the last label row uses this size, so the last pixel column is 1279 and the
// last row is 799; the clamped expectations depend on that.
const QSize Window(1280, 800);

// Builds a QRect from two inclusive corner points, so corners(100, 100, 300, 200) spans 201 by 101
// pixels, unlike QRect(x, y, w, h).
QRect corners(int x1, int y1, int x2, int y2)
{
    return QRect(QPoint(x1, y1), QPoint(x2, y2));
}

} // namespace

// Registering Handle as a metatype lets it serve as a QTest column and pass through QFETCH.
Q_DECLARE_METATYPE(RegionGrab::Handle)

// The rules of selecting a region, as tables: no window, no pixels.
class TestRegionGrabGeometry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void created_data()
    {
        QTest::addColumn<QPoint>("start");
        QTest::addColumn<QPoint>("pointer");
        QTest::addColumn<QRect>("expected");
        // The start and pointer may come in any order, and each row expects the normalized
        // rectangle that holds both points.
        QTest::newRow("down and right")
            << QPoint(100, 100) << QPoint(300, 200) << corners(100, 100, 300, 200);
        QTest::newRow("up and left")
            << QPoint(300, 200) << QPoint(100, 100) << corners(100, 100, 300, 200);
        QTest::newRow("down and left")
            << QPoint(300, 100) << QPoint(100, 200) << corners(100, 100, 300, 200);
        // Both points are inclusive corners, so a one-pixel step back gives 2 by 2 and no movement
        // gives 1 by 1.
        QTest::newRow("one step back")
            << QPoint(300, 200) << QPoint(299, 199) << corners(299, 199, 300, 200);
        QTest::newRow("no move is one pixel")
            << QPoint(10, 10) << QPoint(10, 10) << corners(10, 10, 10, 10);
        // The pointer is clamped to the last pixel, 1279 and 799, not to the window size 1280 by
        // 800.
        QTest::newRow("past the bottom right")
            << QPoint(1200, 700) << QPoint(1500, 900) << corners(1200, 700, 1279, 799);
        // Negative pointer coordinates clamp to 0 on both axes.
        QTest::newRow("past the top left")
            << QPoint(50, 60) << QPoint(-20, -30) << corners(0, 0, 50, 60);
    }
    void created()
    {
        QFETCH(QPoint, start);
        QFETCH(QPoint, pointer);
        QFETCH(QRect, expected);
        QCOMPARE(RegionGrab::created(start, pointer, Window), expected);
    }

    void moved_data()
    {
        QTest::addColumn<QRect>("start");
        QTest::addColumn<QPoint>("offset");
        QTest::addColumn<QRect>("expected");
        // A 200 by 100 rectangle can move at most to x = 1280 - 200 = 1080 and y = 800 - 100 =
        // 700, as the bottom-right row expects, and its size never changes.
        const QRect start(100, 100, 200, 100);
        QTest::newRow("inside") << start << QPoint(50, -20) << QRect(150, 80, 200, 100);
        QTest::newRow("stops at the top left")
            << start << QPoint(-500, -500) << QRect(0, 0, 200, 100);
        QTest::newRow("stops at the bottom right")
            << start << QPoint(5000, 5000) << QRect(1080, 700, 200, 100);
        // Exactly the window width leaves no horizontal room, so only the y offset of 10 takes
        // effect.
        QTest::newRow("as wide as the window")
            << QRect(0, 0, 1280, 100) << QPoint(30, 10) << QRect(0, 10, 1280, 100);
        // One pixel wider than the window: the row expects current (5, 6, 7, 8), so neither start
        // nor offset is used.
        QTest::newRow("wider than the window stays")
            << QRect(0, 0, 1281, 100) << QPoint(0, 10) << QRect(5, 6, 7, 8);
        QTest::newRow("taller than the window stays")
            << QRect(0, 0, 100, 801) << QPoint(10, 0) << QRect(5, 6, 7, 8);
    }
    void moved()
    {
        QFETCH(QRect, start);
        QFETCH(QPoint, offset);
        QFETCH(QRect, expected);
        // current differs from every start, so a row can tell whether moved() returned current
        // unchanged rather than a moved start.
        const QRect current(5, 6, 7, 8);
        QCOMPARE(RegionGrab::moved(current, start, offset, Window), expected);
    }

    void resized_data()
    {
        QTest::addColumn<RegionGrab::Handle>("handle");
        QTest::addColumn<QPoint>("offset");
        QTest::addColumn<QRect>("expected");
        // From the selection (100, 100) to (299, 199).
        const QPoint d(10, 20);
        QTest::newRow("top left") << RegionGrab::TopLeft << d << corners(110, 120, 299, 199);
        QTest::newRow("top right") << RegionGrab::TopRight << d << corners(100, 120, 309, 199);
        QTest::newRow("bottom left") << RegionGrab::BottomLeft << d << corners(110, 100, 299, 219);
        QTest::newRow("bottom right")
            << RegionGrab::BottomRight << d << corners(100, 100, 309, 219);
        QTest::newRow("left middle") << RegionGrab::LeftMiddle << d << corners(110, 100, 299, 199);
        QTest::newRow("top middle") << RegionGrab::TopMiddle << d << corners(100, 120, 299, 199);
        QTest::newRow("right middle")
            << RegionGrab::RightMiddle << d << corners(100, 100, 309, 199);
        QTest::newRow("bottom middle")
            << RegionGrab::BottomMiddle << d << corners(100, 100, 299, 219);
        // The right edge moves from 299 by -250 to 49 and crosses the fixed left edge 100, so the
        // result is normalized to 49..100.
        QTest::newRow("right edge past the left flips")
            << RegionGrab::RightMiddle << QPoint(-250, 0) << corners(49, 100, 100, 199);
        // The top-left corner moves to (400, 250), past the fixed corner (299, 199), so the two
        // corners swap roles.
        QTest::newRow("top left past the bottom right flips")
            << RegionGrab::TopLeft << QPoint(300, 150) << corners(299, 199, 400, 250);
        // The bottom-right corner lands at (54, 64), above and left of (100, 100), which becomes
        // the new bottom-right.
        QTest::newRow("bottom right past the top left flips")
            << RegionGrab::BottomRight << QPoint(-245, -135) << corners(54, 64, 100, 100);
        // An offset far past the window clamps the moved corner to the last pixel (1279, 799).
        QTest::newRow("clamped at the bottom right")
            << RegionGrab::BottomRight << QPoint(5000, 5000) << corners(100, 100, 1279, 799);
        QTest::newRow("clamped at the top")
            << RegionGrab::TopMiddle << QPoint(0, -500) << corners(100, 0, 299, 199);
        // The top edge would move to 2120, is clamped to the last row 799, and then lies below the
        // bottom edge 199, so it both flips and clamps.
        QTest::newRow("flipped and clamped at the bottom")
            << RegionGrab::TopMiddle << QPoint(0, 2000) << corners(100, 199, 299, 799);
    }
    void resized()
    {
        QFETCH(RegionGrab::Handle, handle);
        QFETCH(QPoint, offset);
        QFETCH(QRect, expected);
        QCOMPARE(RegionGrab::resized(corners(100, 100, 299, 199), handle, offset, Window),
                 expected);
    }

    void fittedIntoResizedWindow_data()
    {
        QTest::addColumn<QRect>("selection");
        QTest::addColumn<QRect>("expected");
        QTest::newRow("inside") << QRect(10, 20, 30, 40) << QRect(10, 20, 30, 40);
        // A 400 by 300 rectangle at (1000, 600) is cut at the last pixel, leaving 1279 - 1000 + 1
        // = 280 by 200.
        QTest::newRow("cut at the corner")
            << QRect(1000, 600, 400, 300) << corners(1000, 600, 1279, 799);
        // Two pixels per side survive the cut. A single remaining column yields a null rectangle,
        // as do a rectangle wholly outside the window and a null input.
        QTest::newRow("two pixels left") << QRect(1278, 798, 10, 10) << QRect(1278, 798, 2, 2);
        QTest::newRow("one column left") << QRect(1279, 100, 50, 50) << QRect();
        QTest::newRow("wholly outside") << QRect(1500, 900, 50, 50) << QRect();
        QTest::newRow("null") << QRect() << QRect();
    }
    void fittedIntoResizedWindow()
    {
        QFETCH(QRect, selection);
        QFETCH(QRect, expected);
        QCOMPARE(RegionGrab::fittedInto(selection, Window), expected);
    }

    void handleRects_data()
    {
        QTest::addColumn<QRect>("selection");
        // Handles are 10 by 10. Right and bottom ones end on the last pixel, so x = 100 + 200 - 10
        // = 290. Middle ones start at half the spare length, so x = 100 + (200 - 10) / 2 = 195.
        QTest::addColumn<QList<QPoint>>("corners");
        // Top-left corners of the handles: TL, TR, BL, BR, L, T, R, B.
        QTest::newRow("even") << QRect(100, 100, 200, 100)
                              << QList<QPoint>{{100, 100}, {290, 100}, {100, 190}, {290, 190},
                                               {100, 145}, {195, 100}, {290, 145}, {195, 190}};
        // Odd sizes round the middle offsets down: (31 - 10) / 2 = 10 gives x = 20, and (21 - 10)
        // / 2 = 5 gives y = 25.
        QTest::newRow("odd") << QRect(10, 20, 31, 21)
                             << QList<QPoint>{{10, 20}, {31, 20}, {10, 31}, {31, 31},
                                              {10, 25}, {20, 20}, {31, 25}, {20, 31}};
    }
    void handleRects()
    {
        QFETCH(QRect, selection);
        QFETCH(QList<QPoint>, corners);
        QList<QRect> expected;
        for (const QPoint &corner : corners)
            expected.append(QRect(corner, QSize(10, 10)));
        QCOMPARE(RegionGrab::handleRects(selection), expected);
    }

    void handleAt_data()
    {
        QTest::addColumn<QRect>("selection");
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<RegionGrab::Handle>("expected");
        // Hit-testing uses the handle squares. (290, 190) is the first pixel of the bottom-right
        // square, and (199, 199) falls in the bottom-middle square, which covers x 195..204 and y
        // 190..199.
        const QRect big(100, 100, 200, 100);
        QTest::newRow("corner pixel") << big << QPoint(100, 100) << RegionGrab::TopLeft;
        QTest::newRow("inner corner of bottom right")
            << big << QPoint(290, 190) << RegionGrab::BottomRight;
        QTest::newRow("bottom middle") << big << QPoint(199, 199) << RegionGrab::BottomMiddle;
        QTest::newRow("right middle") << big << QPoint(299, 150) << RegionGrab::RightMiddle;
        QTest::newRow("inside, off the handles") << big << QPoint(150, 150) << RegionGrab::NoHandle;
        // (99, 100) is one pixel left of the selection and outside every handle.
        QTest::newRow("outside") << big << QPoint(99, 100) << RegionGrab::NoHandle;
        QTest::newRow("no selection") << QRect() << QPoint(0, 0) << RegionGrab::NoHandle;
        // Handles of a small selection overlap; the first in order wins.
        const QRect small(0, 0, 15, 15);
        // With 15 by 15, the right handles start at x = 5 and the middle ones at 2. So (6, 6) lies
        // in several squares, (10, 3) lies in both top-right and top-middle, and the earliest
        // handle in the order is returned.
        QTest::newRow("overlap: top left first") << small << QPoint(6, 6) << RegionGrab::TopLeft;
        QTest::newRow("overlap: top right before top middle")
            << small << QPoint(10, 3) << RegionGrab::TopRight;
        QTest::newRow("overlap: bottom left before left middle")
            << small << QPoint(3, 10) << RegionGrab::BottomLeft;
    }
    void handleAt()
    {
        QFETCH(QRect, selection);
        QFETCH(QPoint, point);
        QFETCH(RegionGrab::Handle, expected);
        QCOMPARE(RegionGrab::handleAt(selection, point), expected);
    }

    void sizeLabel_data()
    {
        QTest::addColumn<QRect>("selection");
        QTest::addColumn<QSize>("text");
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QRect>("box");
        QTest::addColumn<QRect>("textRect");
        // The box is 4 pixels wider than the text and just as tall. The text usually sits 2 pixels
        // in from the box's left edge.
        const QSize t(50, 16);
        // Centred on the selection's centre (640, 400): box x = 640 - 54 / 2 = 613 and y = 400 -
        // 16 / 2 = 392.
        QTest::newRow("120 by 120 in the middle: centred")
            << QRect(580, 340, 120, 120) << t << Window << QRect(613, 392, 54, 16)
            << QRect(615, 392, 50, 16);
        // Placed above, the box ends at row 97, leaving rows 98 and 99 free above the selection
        // top at 100, and it starts at the selection's left edge.
        QTest::newRow("50 by 50, 100 below the top: above, left-aligned")
            << QRect(300, 100, 50, 50) << t << Window << corners(300, 82, 353, 97)
            << QRect(302, 82, 50, 16);
        QTest::newRow("100 wide is too small to centre")
            << QRect(300, 300, 100, 200) << t << Window << corners(300, 282, 353, 297)
            << QRect(302, 282, 50, 16);
        // With a 150-wide selection, a 129-wide text is centred, but a 130-wide text in the next
        // row goes above.
        QTest::newRow("text just narrower than the inside: centred")
            << QRect(300, 300, 150, 150) << QSize(129, 16) << Window << QRect(308, 367, 133, 16)
            << QRect(310, 367, 129, 16);
        QTest::newRow("text as wide as the inside: above")
            << QRect(300, 300, 150, 150) << QSize(130, 16) << Window << corners(300, 282, 433, 297)
            << QRect(302, 282, 130, 16);
        // A top at 19 leaves too little room above, so the box goes left with its right edge at
        // 297, three pixels from x 300, and its top at the selection's top.
        QTest::newRow("too close to the top: left, top-aligned")
            << QRect(300, 19, 50, 50) << t << Window << corners(244, 19, 297, 34)
            << QRect(246, 19, 50, 16);
        // A top at 20 is the least that still fits the box above, at row 2.
        QTest::newRow("just enough room above")
            << QRect(300, 20, 50, 50) << t << Window << corners(300, 2, 353, 17)
            << QRect(302, 2, 50, 16);
        // Left-aligned above, the 54-wide box would run from 1229 past 1279, so it goes left
        // instead.
        QTest::newRow("above would leave the window: left")
            << QRect(1229, 300, 50, 50) << t << Window << corners(1173, 300, 1226, 315)
            << QRect(1175, 300, 50, 16);
        // There is no room above or to the left, so the box goes below at row 52, with its right
        // edge on the selection's right edge 79.
        QTest::newRow("at the top left: below, right-aligned")
            << QRect(0, 0, 80, 50) << t << Window << corners(26, 52, 79, 67)
            << QRect(28, 52, 50, 16);
        // Right-aligned below would start at 49 - 53 = -4, outside the window, so the box goes
        // right at x 52 with its bottom on the selection's bottom row 49.
        QTest::newRow("narrower than the text at the top left: right")
            << QRect(0, 0, 50, 50) << t << Window << corners(52, 34, 105, 49)
            << QRect(54, 34, 50, 16);
        // Full height leaves no room below, so the box goes right and is bottom-aligned to row
        // 799.
        QTest::newRow("left strip of full height: right, bottom-aligned")
            << QRect(0, 0, 40, 800) << t << Window << corners(42, 784, 95, 799)
            << QRect(44, 784, 50, 16);
        // The window is as small as the selection, so no side fits. The text lands at the window
        // origin, and the box reaches 4 pixels left of it.
        QTest::newRow("nowhere fits: window corner") << QRect(0, 0, 60, 30) << t << QSize(60, 30)
                                                     << QRect(-4, 0, 54, 16) << QRect(0, 0, 50, 16);
    }
    void sizeLabel()
    {
        QFETCH(QRect, selection);
        QFETCH(QSize, text);
        QFETCH(QSize, window);
        QFETCH(QRect, box);
        QFETCH(QRect, textRect);
        // sizeLabel() returns both the background box and the text rectangle, which are checked
        // separately.
        const RegionGrab::Label label = RegionGrab::sizeLabel(selection, text, window);
        QCOMPARE(label.box, box);
        QCOMPARE(label.text, textRect);
    }
};

// QTEST_MAIN supplies main() with an application object and runs every private slot once per row
// of its _data partner.
QTEST_MAIN(TestRegionGrabGeometry)

#include "tst_regiongrab_geometry.moc"
