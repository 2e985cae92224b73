/*
 * Runs on a private X server with two Xinerama screens, 800 by 600 and 640 by 480, and no window
 * manager, and checks that the region-selection overlay covers their joint 1440 by 600 bounding
 * box. A pattern window is shown straddling the screen border, and the grabber opens the overlay.
 * A drag is then simulated across the border, and the image the ready signal delivers must match
 * the selected part of the pattern.
 */
#include "PatternWindow.h"
#include "XServer.h"
#include "XTestMain.h"

#include "app/ImageItem.h"
#include "capture/Grabber.h"
#include "capture/RegionGrab.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>

namespace {

// The two screens lie side by side: 800 + 640 = 1440 wide, with the taller height of 600.
const QRect Desktop(0, 0, 1440, 600);

// The grabber creates the overlay, not the test, so it is looked up among top-level widgets; the
// result is null until the overlay exists.
RegionGrab *findOverlay()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *overlay = qobject_cast<RegionGrab *>(widget))
            return overlay;
    return nullptr;
}

} // namespace

// Two screens of different sizes side by side: the overlay spans both.
class TestRegionGrabScreens : public QObject
{
    Q_OBJECT
public:
    explicit TestRegionGrabScreens(XServer &) {}

private Q_SLOTS:
    void spansEveryScreen()
    {
        // Keeps the application running when the overlay window closes after the grab.
        QApplication::setQuitOnLastWindowClosed(false);
        QCOMPARE(QGuiApplication::screens().size(), 2);
        // Across the border between the screens.
        PatternWindow window(QSize(1000, 200), QSize(1000, 200));
        window.move(0, 0);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        Grabber grabber;
        grabber.setCaptureCursor(false);
        grabber.setMode(1);
        QSignalSpy ready(&grabber, &Grabber::ready);
        grabber.showRegionGrab();
        QPointer<RegionGrab> overlay;
        // The QPointer clears itself when the overlay is destroyed, which the final check waits
        // for.
        QTRY_VERIFY((overlay = findOverlay()) && overlay->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(overlay));
        QCOMPARE(overlay->geometry(), Desktop);
        // Below the right screen lies no screen; the picture still covers it.
        QCOMPARE(overlay->frozenPicture().size(), Desktop.size());

        const QRect area(QPoint(100, 20), QPoint(900, 150));
        // Dragging from the bottom-right corner back to the top-left still selects area, which is
        // 801 by 131 pixels because QRect corners are inclusive.
        QTest::mousePress(overlay, Qt::LeftButton, Qt::NoModifier, area.bottomRight());
        QTest::mouseMove(overlay, area.center());
        QTest::mouseMove(overlay, area.topLeft());
        QTest::mouseRelease(overlay, Qt::LeftButton, Qt::NoModifier, area.topLeft());
        // The release alone must have emitted ready, because it is checked with no waiting.
        QCOMPARE(ready.size(), 1);
        const QImage image = ImageItem::cast(ready.at(0).at(0).value<UploadItemPtr>())->image;
        QCOMPARE(image.size(), area.size());
        QVERIFY(window.shownIn(image, area, QPoint(0, 0)));
        // The overlay is destroyed after the grab, so the guarded pointer eventually becomes null.
        QTRY_VERIFY(!overlay);
    }
};

int main(int argc, char **argv)
{
    XServer::Options options;
    options.screens = {QSize(800, 600), QSize(640, 480)};
    options.xinerama = true;
    options.windowManager = false;
    options.tray = false;
    return runOnXServer<TestRegionGrabScreens>(argc, argv, options);
}

#include "tst_regiongrab_screens.moc"
