/*
 * Tests the region-selection overlay. Each test function gets a new Grabber reading from a desktop
 * picture whose pixels are all distinct, so an image equal to desktop.copy(rect) proves exactly
 * which rectangle was taken. A spy records Grabber::ready, and cleanup deletes both and waits
 * until no overlay is left. The tests open the overlay through show(), drive it with toolkit
 * events or with xdotool through the X server, and compare a grab of the real screen with the
 * overlay's own rendering to catch stale repaints. The last test starts the real program with a
 * prepared settings file, drives it by tray icon and hotkeys, and checks its history database.
 */
#include "PatternWindow.h"
#include "PictureCapture.h"
#include "ProgramRunner.h"
#include "XServer.h"
#include "XTestMain.h"

#include "app/ImageItem.h"
#include "capture/Grabber.h"
#include "capture/RegionGrab.h"
#include "platform/ICapture.h"

#include <QDir>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QToolTip>

namespace {

// A single screen, in pixels.
const QSize Desktop(1280, 800);

// Both corners are inclusive, so corners(200, 150, 500, 400) is 301x251 pixels.
QRect corners(int x1, int y1, int x2, int y2)
{
    return QRect(QPoint(x1, y1), QPoint(x2, y2));
}

// A desktop on which no two pixels are alike.
QImage uniquePixels(const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    // Red is x mod 256, green is y mod 256, and blue packs the high parts of x and y into one
    // nibble each. This stays distinct while both are below 4096. Example: (300, 520) gives red
    // 44, green 8, blue (1<<4)|2 = 18.
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(x & 0xff, y & 0xff, ((x >> 8) << 4) | (y >> 8)));
    return image;
}

QImage imageOf(const UploadItemPtr &item)
{
    const QSharedPointer<ImageItem> image = ImageItem::cast(item);
    // Gives a null image when the item holds no ImageItem. The conversion puts the image in the
    // same format as the desktop picture it is compared with.
    return image ? image->image.convertToFormat(QImage::Format_RGB32) : QImage();
}

RegionGrab *openOverlay()
{
    // Finds an overlay whether it is visible or not, so cleanup's wait only ends once no
    // RegionGrab top-level remains at all.
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *overlay = qobject_cast<RegionGrab *>(widget))
            return overlay;
    return nullptr;
}

} // namespace

// The overlay in this process over a known desktop, then the real program from its tray icon.
class TestRegionGrab : public QObject
{
    Q_OBJECT
public:
    explicit TestRegionGrab(XServer &server) : server(server) {}

private:
    XServer &server;
    const QImage desktop = uniquePixels(Desktop);
    Grabber *grabber = nullptr;
    QSignalSpy *ready = nullptr;

    QImage screen() const
    {
        // Window 0 grabs the whole screen as the X server shows it, independent of what the
        // overlay believes it has painted.
        return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(
            QImage::Format_RGB32);
    }
    // What a full repaint of the overlay shows, for comparing with the screen.
    static QImage rendered(RegionGrab *overlay)
    {
        QImage image(overlay->size(), QImage::Format_RGB32);
        overlay->render(&image);
        return image;
    }
    RegionGrab *show()
    {
        grabber->showRegionGrab();
        RegionGrab *overlay = nullptr;
        // Wrapped in a lambda because QTRY_VERIFY returns on failure, which needs a void function.
        // On failure overlay is null or not exposed, and show() returns nullptr for the caller's
        // QVERIFY.
        [&] { QTRY_VERIFY((overlay = openOverlay()) && overlay->isVisible()); }();
        if (overlay && !QTest::qWaitForWindowExposed(overlay))
            return nullptr;
        // The toolkit paints a new window once more soon after showing it; that full repaint
        // must be over, or it would hide areas the overlay failed to repaint.
        QTest::qWait(200);
        return overlay;
    }
    static void drag(RegionGrab *overlay, const QPoint &from, const QPoint &to,
                     Qt::KeyboardModifiers atRelease = Qt::NoModifier)
    {
        QTest::mousePress(overlay, Qt::LeftButton, Qt::NoModifier, from);
        // A move through the midpoint, so the overlay sees a drag in progress before the final
        // position. The modifiers apply at the release only, where Shift keeps the overlay open.
        QTest::mouseMove(overlay, (from + to) / 2);
        QTest::mouseMove(overlay, to);
        QTest::mouseRelease(overlay, Qt::LeftButton, atRelease, to);
    }
    QImage capturedImage() const
    {
        // A null image unless Grabber::ready fired exactly once.
        return ready->size() == 1 ? imageOf(ready->at(0).at(0).value<UploadItemPtr>()) : QImage();
    }

    // The program's visible windows the size of the desktop: its overlay.
    QList<quint32> programOverlays() const
    {
        QList<quint32> found;
        // The size check singles the overlay out from the program's other windows, such as its
        // tray icon.
        for (const auto &window : server.windowsOfClass(QStringLiteral("vistrelle"), true))
            if (window.second == QRect(0, 0, 1280, 800))
                found.append(window.first);
        return found;
    }
    quint32 trayIcon() const { return server.trayIconOf(QStringLiteral("vistrelle")); }
    void xdotool(const QStringList &arguments) const
    {
        server.run(QStringLiteral("xdotool"), arguments);
    }
    void clickTrayIcon() const
    {
        // Moves the real pointer 10 pixels into the tray icon window and clicks there.
        xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"),
                 QString::number(trayIcon()), QStringLiteral("10"), QStringLiteral("10"),
                 QStringLiteral("click"), QStringLiteral("1")});
    }
    void xdragTo(const QPoint &from, const QPoint &to) const
    {
        // Unlike drag(), this moves the real pointer through xdotool, so the events reach the
        // program through the X server.
        const QPoint middle = (from + to) / 2;
        xdotool({QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y()),
                 QStringLiteral("mousedown"), QStringLiteral("1"), QStringLiteral("mousemove"),
                 QString::number(middle.x()), QString::number(middle.y()),
                 QStringLiteral("mousemove"), QString::number(to.x()), QString::number(to.y()),
                 QStringLiteral("mouseup"), QStringLiteral("1")});
    }

private Q_SLOTS:
    // Closing the test's windows or the overlay must not end the event loop between test
    // functions.
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }
    void init()
    {
        // A new Grabber and spy for each test function, so counts of ready start at zero.
        grabber = new Grabber({new PictureCapture(desktop)});
        grabber->setMode(1);
        ready = new QSignalSpy(grabber, &Grabber::ready);
    }
    void cleanup()
    {
        delete ready;
        delete grabber;
        // Keeps a leftover overlay from being found by the next test's show().
        QTRY_VERIFY(!openOverlay());
    }

    void coversTheDesktopAndCapturesTheDraggedRectangle()
    {
        // A window that keeps itself above others must end up below the overlay too.
        QWidget above;
        above.setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        above.setStyleSheet(QStringLiteral("background: #ff0000"));
        above.setGeometry(100, 100, 300, 200);
        above.show();
        QVERIFY(QTest::qWaitForWindowExposed(&above));

        QPointer<RegionGrab> overlay = show();
        QVERIFY(overlay);
        // A second request while one overlay is open must not create another; the count below
        // includes hidden top-levels too.
        grabber->showRegionGrab();
        QTest::qWait(100);
        int overlays = 0;
        for (QWidget *widget : QApplication::topLevelWidgets())
            overlays += qobject_cast<RegionGrab *>(widget) ? 1 : 0;
        QCOMPARE(overlays, 1);
        QCOMPARE(overlay->geometry(), QRect(QPoint(0, 0), Desktop));
        QVERIFY(overlay->windowFlags() & Qt::X11BypassWindowManagerHint);
        QTRY_COMPARE(screen(), rendered(overlay));

        // Dragged from bottom-right to top-left: the selection is normalised, and both end pixels
        // are included.
        drag(overlay, QPoint(500, 400), QPoint(200, 150));
        QCOMPARE(ready->size(), 1);
        const UploadItemPtr item = ready->at(0).at(0).value<UploadItemPtr>();
        QCOMPARE(item->kind, 1);
        QCOMPARE(imageOf(item), desktop.copy(corners(200, 150, 500, 400)));
        QCOMPARE(grabber->region(), corners(200, 150, 500, 400));
        // The QPointer turns null once the overlay has been deleted.
        QTRY_VERIFY(!overlay);
    }

    void shiftKeepsItOpenForMovingAndResizing_data()
    {
        QTest::addColumn<QString>("finish");
        QTest::newRow("Return") << QStringLiteral("Return");
        QTest::newRow("Enter") << QStringLiteral("Enter");
        QTest::newRow("double click") << QStringLiteral("double click");
    }
    void shiftKeepsItOpenForMovingAndResizing()
    {
        QFETCH(QString, finish);
        QPointer<RegionGrab> overlay = show();
        QVERIFY(overlay);
        drag(overlay, QPoint(100, 100), QPoint(300, 200), Qt::ShiftModifier);
        QCOMPARE(overlay->selection(), corners(100, 100, 300, 200));
        // Off the handles: moves.
        drag(overlay, QPoint(200, 150), QPoint(230, 170), Qt::ShiftModifier);
        // Pressing off the handles moves the selection by the drag's (30,20).
        QCOMPARE(overlay->selection(), corners(130, 120, 330, 220));
        // The bottom-right handle dragged past the top-left corner flips the rectangle.
        drag(overlay, QPoint(325, 215), QPoint(50, 60), Qt::ShiftModifier);
        // The press lies 5 pixels inside the corner at (330,220), and that offset is kept, so the
        // corner lands at (55,65). The fixed corner (130,120) becomes the bottom-right.
        QCOMPARE(overlay->selection(), corners(55, 65, 130, 120));
        QVERIFY(overlay->isVisible());
        QCOMPARE(ready->size(), 0);
        // Only the changed parts were repainted; nothing stale may stay on screen.
        QTRY_COMPARE(screen(), rendered(overlay));
        // Leaves the screen image in the temporary directory after the run.
        screen().save(QDir::temp().filePath(QStringLiteral("vistrelle-regiongrab.png")));

        if (finish == QLatin1String("Return"))
            QTest::keyClick(overlay, Qt::Key_Return);
        else if (finish == QLatin1String("Enter"))
            QTest::keyClick(overlay, Qt::Key_Enter);
        else {
            // (90,90) lies inside the selection, which spans 55 to 130 by 65 to 120.
            QTest::mouseDClick(overlay, Qt::LeftButton, Qt::NoModifier, QPoint(90, 90));
            QTest::mouseRelease(overlay, Qt::LeftButton, Qt::NoModifier, QPoint(90, 90));
        }
        QCOMPARE(capturedImage(), desktop.copy(corners(55, 65, 130, 120)));
        QTRY_VERIFY(!overlay);
    }

    void escapeThroughTheKeyboardGrabCancels()
    {
        // Another window has the focus before; the overlay must get the key all the same.
        PatternWindow other(QSize(200, 100), QSize(200, 100));
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        // Gives the other window the keyboard focus before the overlay opens.
        xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"),
                 QString::number(other.winId())});

        QPointer<RegionGrab> overlay = show();
        QVERIFY(overlay);
        QSignalSpy grabbed(overlay.data(), &RegionGrab::regionGrabbed);
        QSignalSpy updated(overlay.data(), &RegionGrab::regionUpdated);
        drag(overlay, QPoint(400, 300), QPoint(600, 500), Qt::ShiftModifier);
        // Even when a window takes the focus while the overlay is open.
        xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"),
                 QString::number(other.winId())});
        // Sent through the X server, so the key only reaches the overlay through its keyboard
        // grab, since focus is elsewhere.
        xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
        QTRY_VERIFY(!overlay);
        QCOMPARE(grabbed.size(), 1);
        // Cancelling still reports once, with a null pixmap. The selection is still kept as the
        // grabber's region, but nothing reaches ready.
        QVERIFY(grabbed.at(0).at(0).value<QPixmap>().isNull());
        QCOMPARE(updated.size(), 1);
        QCOMPARE(grabber->region(), corners(400, 300, 600, 500));
        QCOMPARE(ready->size(), 0);
    }

    void rightClickClearsTheSelectionAndStaysOpen()
    {
        QPointer<RegionGrab> overlay = show();
        QVERIFY(overlay);
        drag(overlay, QPoint(100, 100), QPoint(300, 200), Qt::ShiftModifier);
        // A right click inside the selection clears it, and the screen comparison then checks that
        // the cleared area was repainted.
        QTest::mouseClick(overlay, Qt::RightButton, Qt::NoModifier, QPoint(150, 150));
        QVERIFY(overlay->selection().isNull());
        QVERIFY(overlay->isVisible());
        QTRY_COMPARE(screen(), rendered(overlay));
        // A new drag starts from nothing and captures.
        drag(overlay, QPoint(150, 150), QPoint(160, 170));
        QCOMPARE(capturedImage(), desktop.copy(corners(150, 150, 160, 170)));
    }

    void plainClickOutsideClosesWithoutCapture()
    {
        QPointer<RegionGrab> overlay = show();
        QVERIFY(overlay);
        drag(overlay, QPoint(100, 100), QPoint(300, 200), Qt::ShiftModifier);
        // The spies start after the Shift drag, so they count only what the plain click does.
        QSignalSpy grabbed(overlay.data(), &RegionGrab::regionGrabbed);
        QSignalSpy updated(overlay.data(), &RegionGrab::regionUpdated);
        QTest::mouseClick(overlay, Qt::LeftButton, Qt::NoModifier, QPoint(700, 500));
        QTRY_VERIFY(!overlay);
        QCOMPARE(grabbed.size(), 0);
        QCOMPARE(updated.size(), 0);
        QCOMPARE(ready->size(), 0);
    }

    void helpTipHidesWhileHovered()
    {
        QPointer<RegionGrab> overlay = show();
        QVERIFY(overlay);
        QTRY_VERIFY(!overlay->helpRect().isNull());
        const QRect help = overlay->helpRect();
        const QColor text = QToolTip::palette().color(QPalette::Active, QPalette::Text);
        // The help is drawn on screen when its top-left pixel has the tooltip's text colour.
        QTRY_COMPARE(screen().pixelColor(help.topLeft()), text);

        // Moves the real pointer over the help, which then hides, and the area it covered must be
        // repainted from the picture.
        QCursor::setPos(help.center());
        QTRY_VERIFY(!overlay->isHelpShown());
        QTRY_COMPARE(screen(), rendered(overlay));
        QVERIFY(screen().pixelColor(help.topLeft()) != text);

        // Forty pixels below the help the pointer no longer covers it, and it shows again.
        QCursor::setPos(help.bottomLeft() + QPoint(0, 40));
        QTRY_VERIFY(overlay->isHelpShown());
        QTRY_COMPARE(screen().pixelColor(help.topLeft()), text);
        // Closes the overlay so that cleanup finds none.
        QTest::keyClick(overlay, Qt::Key_Escape);
    }

    void programCapturesFromTrayIconAndHotkeys()
    {
        PatternWindow pattern(QSize(400, 300), QSize(400, 300));
        pattern.move(150, 120);
        pattern.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pattern));
        // Captures below are placed relative to where the pattern window actually lies on screen.
        const QPoint origin = pattern.mapToGlobal(QPoint(0, 0));

        ProgramRunner runner(server);
        const QString shots = runner.home() + QStringLiteral("/shots");
        {
            // The scope ends the QSettings object, which writes the file before the program starts
            // and reads it.
            QSettings ini(runner.home() + QStringLiteral("/vistrelle.ini"), QSettings::IniFormat);
            ini.setValue(QStringLiteral("FirstRun"), false);
            ini.setValue(QStringLiteral("Statistics"), false);
            ini.setValue(QStringLiteral("Editor"), false);
            ini.setValue(QStringLiteral("Provider"), QStringLiteral("none"));
            // The saved copies go here, and the check of the first history row relies on it.
            ini.setValue(QStringLiteral("SaveCopyIn"), shots);
            ini.setValue(QStringLiteral("CaptureMouse"), false);
        }
        runner.start();
        // The program is ready once its tray icon appears, which may take up to 15 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(trayIcon() != 0, 15000);
        xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"),
                 QString::number(pattern.winId())});

        // Esc first: nothing may come of it.
        clickTrayIcon();
        QTRY_COMPARE_WITH_TIMEOUT(programOverlays().size(), 1, 10000);
        // The frozen pattern is dimmed.
        const QPoint probe = origin + QPoint(200, 150);
        const QColor original = pattern.image().pixelColor(200, 150);
        // The overlay dims by the factor 155/255, with a tolerance of 2. A red value of 200, for
        // example, must show as 121 give or take 2.
        QTRY_VERIFY(qAbs(screen().pixelColor(probe).red() - original.red() * 155 / 255) <= 2 &&
                    qAbs(screen().pixelColor(probe).blue() - original.blue() * 155 / 255) <= 2);
        xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
        QTRY_COMPARE_WITH_TIMEOUT(programOverlays().size(), 0, 10000);
        // Until the pattern is repainted the screen still shows the dimmed overlay.
        QTRY_COMPARE(screen().pixelColor(probe), original);

        // Print opens the overlay; a drag from bottom-right to top-left captures.
        xdotool({QStringLiteral("key"), QStringLiteral("Print")});
        QTRY_COMPARE_WITH_TIMEOUT(programOverlays().size(), 1, 10000);
        const QRect area = corners(40, 30, 350, 260);
        // The drag runs from bottom-right to top-left over a 311x231 area of the pattern.
        xdragTo(origin + area.bottomRight(), origin + area.topLeft());
        QTRY_COMPARE_WITH_TIMEOUT(programOverlays().size(), 0, 10000);

        // Shift at release keeps the overlay open; Enter then captures.
        xdotool({QStringLiteral("key"), QStringLiteral("Print")});
        QTRY_COMPARE_WITH_TIMEOUT(programOverlays().size(), 1, 10000);
        const QRect second = corners(10, 20, 110, 90);
        // Shift is held through the whole real drag, so it is down at the release. The wait that
        // follows gives the overlay time to close if it were going to.
        xdotool({QStringLiteral("keydown"), QStringLiteral("shift")});
        xdragTo(origin + second.topLeft(), origin + second.bottomRight());
        xdotool({QStringLiteral("keyup"), QStringLiteral("shift")});
        QTest::qWait(500);
        QCOMPARE(programOverlays().size(), 1);
        xdotool({QStringLiteral("key"), QStringLiteral("Return")});
        QTRY_COMPARE_WITH_TIMEOUT(programOverlays().size(), 0, 10000);

        // Ctrl+Print takes the whole desktop, Alt+Print the active window.
        xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"),
                 QString::number(pattern.winId())});
        xdotool({QStringLiteral("key"), QStringLiteral("ctrl+Print")});
        // These two captures, the two above and nothing else make the four history rows awaited
        // below.
        xdotool({QStringLiteral("key"), QStringLiteral("alt+Print")});

        QList<QPair<QString, QSize>> stored;
        {
            QSqlDatabase db =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
            db.setDatabaseName(runner.home() + QStringLiteral("/history.db"));
            QVERIFY(db.open());
            QSqlQuery q(db);
            // Runs the query again on each retry, since rows appear as the program saves its
            // captures.
            const auto read = [&] {
                stored.clear();
                if (q.exec(QStringLiteral("SELECT file, width, height FROM uploads ORDER BY id")))
                    while (q.next())
                        stored.append(
                            {q.value(0).toString(), QSize(q.value(1).toInt(), q.value(2).toInt())});
                return stored.size();
            };
            // The scope ends the database and query objects before removeDatabase, which expects
            // the connection to be out of use.
            QTRY_COMPARE_WITH_TIMEOUT(read(), 4, 15000);
        }
        QSqlDatabase::removeDatabase(QStringLiteral("check"));
        QVERIFY(stored[0].first.startsWith(shots + QLatin1Char('/')));
        QImage saved;
        // Retried because the file may still be being written when its row appears.
        QTRY_VERIFY(!(saved = QImage(stored[0].first)).isNull());
        QCOMPARE(saved.size(), area.size());
        QVERIFY(pattern.shownIn(saved, area, QPoint(0, 0)));
        QCOMPARE(stored[1].second, second.size());
        // The two captures are saved in parallel, so either may reach the history first.
        const bool desktopFirst = stored[2].second == Desktop;
        const QSize window = desktopFirst ? stored[3].second : stored[2].second;
        QCOMPARE(desktopFirst ? stored[2].second : stored[3].second, Desktop);
        // The window with its frame: at least the pattern, less than the desktop.
        QVERIFY(window.width() >= 400 && window.height() >= 300);
        QVERIFY(window.width() < Desktop.width());
    }
};

int main(int argc, char **argv)
{
    XServer::Options options;
    // One screen, with the other server options at their defaults.
    options.screens = {Desktop};
    return runOnXServer<TestRegionGrab>(argc, argv, options);
}

#include "tst_regiongrab.moc"
