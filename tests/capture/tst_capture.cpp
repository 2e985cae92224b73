/*
 * Takes screenshots on an X server with a window manager through Grabber and checks them pixel for
 * pixel against a PatternWindow shown once for all tests. The backends are picked by name: the
 * platform's, the toolkit's, or one that always fails. The checks cover full-screen and
 * active-window captures, window frame bounds, cursor drawing and blending, buffer reuse, and the
 * region results. capture() performs one grab and returns the item carried by the single ready
 * signal.
 */
#include "PatternWindow.h"
#include "XServer.h"
#include "XTestMain.h"

#include "app/ImageItem.h"
#include "capture/Grabber.h"
#include "capture/QtCapture.h"
#include "platform/IWindowBounds.h"
#include "platform/Platform.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>

namespace {

class FailingCapture : public ICapture
{
public:
    // Reports itself unavailable and returns a null pixmap, standing for a backend that cannot
    // capture.
    bool isAvailable() const override { return false; }
    QPixmap grab(WId, const QRect &, int, bool) override { return QPixmap(); }
};

// Keeps whether each capture asked for the cursor.
class CursorRecorder : public ICapture
{
public:
    explicit CursorRecorder(QList<bool> *asked) : asked(asked) {}
    bool isAvailable() const override { return true; }
    // Records whether the cursor was requested and returns a small grey pixmap, so the grab can go
    // on.
    QPixmap grab(WId, const QRect &, int, bool cursor) override
    {
        asked->append(cursor);
        QPixmap pixmap(4, 4);
        pixmap.fill(Qt::gray);
        return pixmap;
    }

private:
    QList<bool> *asked;
};

QList<ICapture *> backendsNamed(const QString &names)
{
    QList<ICapture *> backends;
    // Any name other than "system" or "toolkit" yields a failing backend.
    for (const QString &name : names.split(QLatin1Char(',')))
        backends.append(name == QLatin1String("system")    ? Platform::instance()->createCapture()
                        : name == QLatin1String("toolkit") ? static_cast<ICapture *>(new QtCapture)
                                                           : new FailingCapture);
    return backends;
}

// Mode 2 grabs the foreground window; modes 0 and 1 grab the full screen. The item is returned
// only when ready was emitted exactly once; otherwise the result is null.
UploadItemPtr capture(Grabber &grabber, int mode)
{
    QSignalSpy spy(&grabber, &Grabber::ready);
    grabber.setMode(mode);
    if (mode == 2)
        grabber.grabForegroundWindow();
    else
        grabber.grabFullScreen();
    grabber.emitReady();
    return spy.size() == 1 ? spy.at(0).at(0).value<UploadItemPtr>() : UploadItemPtr();
}

QImage imageOf(const UploadItemPtr &item)
{
    const QSharedPointer<ImageItem> image = ImageItem::cast(item);
    // Gives a null image when the item is not an image item.
    return image ? image->image : QImage();
}

// X leaves the top byte of its pixels undefined; the capture must not pass that on.
bool opaque(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(line[x]) != 0xff)
                return false;
    }
    return true;
}

} // namespace

// Captures of a real desktop with a window manager: full screen, active window, cursor.
class TestCapture : public QObject
{
    Q_OBJECT
public:
    explicit TestCapture(XServer &server) : server(server) {}

private:
    XServer &server;
    PatternWindow *window = nullptr;

    QPoint origin() const { return window->mapToGlobal(QPoint(0, 0)); }
    void activate()
    {
        server.run(QStringLiteral("xdotool"),
                   {QStringLiteral("windowactivate"), QStringLiteral("--sync"),
                    QString::number(window->winId())});
    }
    static void movePointer(const QPoint &to)
    {
        QCursor::setPos(to);
        // Waits until the pointer has really moved, since later captures depend on its position.
        QTRY_COMPARE(QCursor::pos(), to);
    }
    // The decorations the window manager put around the window: left, right, top, bottom.
    QList<int> frameExtents()
    {
        const QByteArray out = server.run(QStringLiteral("xprop"),
                                          {QStringLiteral("-id"), QString::number(window->winId()),
                                           QStringLiteral("_NET_FRAME_EXTENTS")});
        QList<int> extents;
        // Parses the text after '=' in the xprop output as comma-separated integers. Output
        // without an '=' would be read from its first character.
        for (const QByteArray &value : out.mid(out.indexOf('=') + 1).split(','))
            extents.append(value.trimmed().toInt());
        return extents;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A 400 by 300 window whose top-left 240 by 160 pixels hold the pattern; the rest is the
        // flat colour.
        window = new PatternWindow(QSize(400, 300), QSize(240, 160));
        window->setWindowTitle(QStringLiteral("pattern"));
        window->move(150, 120);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        activate();
        // Parks the pointer away from the window, so a drawn cursor does not spoil the first
        // comparisons.
        movePointer(QPoint(1010, 750));
    }
    void cleanupTestCase() { delete window; }

    void fullScreen_data()
    {
        QTest::addColumn<QString>("backends");
        QTest::newRow("system") << QStringLiteral("system");
        QTest::newRow("toolkit") << QStringLiteral("toolkit");
        QTest::newRow("failing, then toolkit") << QStringLiteral("failing,toolkit");
    }
    void fullScreen()
    {
        QFETCH(QString, backends);
        Grabber grabber(backendsNamed(backends));
        UploadItemPtr item;
        QImage image;
        // Grabs again until the window appears in the capture, since the compositor may not have
        // painted it yet; the comma operator keeps the last item and image for the checks that
        // follow.
        QTRY_VERIFY((image = imageOf(item = capture(grabber, 0)),
                     window->shownIn(image, window->rect(), origin())));
        QCOMPARE(item->kind, 0);
        // A full-screen capture covers the whole primary screen, 1024 by 768 here.
        QCOMPARE(image.size(), QGuiApplication::primaryScreen()->geometry().size());
        QCOMPARE(image.format(), QImage::Format_RGB32);
        QVERIFY(opaque(image));
    }

    void memoryIsReusedOnlyOnceReleased()
    {
        Grabber grabber(backendsNamed(QStringLiteral("system")));
        grabber.setCaptureCursor(true);
        // A capture still on its way must keep its pixels while the next one is taken.
        movePointer(QPoint(900, 700));
        const QImage held = imageOf(capture(grabber, 0));
        const QImage heldCopy = held.copy();
        movePointer(QPoint(300, 500));
        QImage second = imageOf(capture(grabber, 0));
        // The second capture must use new memory while the first is still held.
        QVERIFY(second.constBits() != held.constBits());
        QVERIFY(second != held);
        QCOMPARE(held, heldCopy);
        // Once released, its memory takes the next capture of the same size.
        const uchar *memory = second.constBits();
        second = QImage();
        const QImage third = imageOf(capture(grabber, 0));
        // After the second image is released, the third capture of the same size reuses its
        // buffer.
        QCOMPARE(third.constBits(), memory);
        QVERIFY(window->shownIn(third, window->rect(), origin()));
    }

    void everyBackendFailingGivesAnEmptyItem()
    {
        Grabber grabber(backendsNamed(QStringLiteral("failing,failing")));
        const UploadItemPtr item = capture(grabber, 0);
        // Even when every backend fails, an item is still delivered, of the requested kind but
        // with no image.
        QVERIFY(item);
        QCOMPARE(item->kind, 0);
        QVERIFY(imageOf(item).isNull());
        QVERIFY(grabber.pixmap().isNull());
    }

    void activeWindowWithItsFrame()
    {
        activate();
        const QList<int> extents = frameExtents();
        QCOMPARE(extents.size(), 4);
        QVERIFY2(extents[2] > 0, "no title bar: the frame would not show");
        const QRect client(origin(), window->size());
        // The expected bounds grow the client rectangle by the frame: for extents 2, 2, 20, 2 the
        // top-left moves by (-2, -20).
        const QRect expected = client.adjusted(-extents[0], -extents[2], extents[1], extents[3]);
        QCOMPARE(Platform::instance()->windowBounds()->foregroundWindowRect(), expected);

        Grabber grabber;
        UploadItemPtr item;
        QImage image;
        QTRY_VERIFY(
            (image = imageOf(item = capture(grabber, 2)),
             window->shownIn(image, window->rect(), client.topLeft() - expected.topLeft())));
        QCOMPARE(item->kind, 2);
        QCOMPARE(image.size(), expected.size());
        QVERIFY(opaque(image));
    }

    void cursor_data()
    {
        QTest::addColumn<bool>("flag");
        QTest::addColumn<bool>("hidden");
        QTest::newRow("drawn") << true << false;
        QTest::newRow("flag off") << false << false;
        QTest::newRow("cursor hidden") << true << true;
    }
    void cursor()
    {
        QFETCH(bool, flag);
        QFETCH(bool, hidden);
        // Left half opaque magenta, right half half-transparent black; hotspot at (5, 3).
        QPixmap shape(16, 16);
        shape.fill(Qt::transparent);
        QPainter painter(&shape);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(0, 0, 8, 16, QColor(255, 0, 255));
        painter.fillRect(8, 0, 8, 16, QColor(0, 0, 0, 128));
        painter.end();
        window->setCursor(hidden ? QCursor(Qt::BlankCursor) : QCursor(shape, 5, 3));
        activate();
        // Offset (320, 220) lies outside the 240 by 160 pattern, so the flat colour surrounds the
        // cursor.
        const QPoint hotspot = origin() + QPoint(320, 220); // over the flat colour
        movePointer(hotspot);

        Grabber grabber;
        grabber.setCaptureCursor(flag);
        const QRect bounds = Platform::instance()->windowBounds()->foregroundWindowRect();
        QVERIFY(bounds.topLeft() != QPoint(0, 0));
        // Top-left of the cursor image inside the window capture: the hotspot minus the hotspot
        // offset (5, 3), minus the window's screen position.
        const QPoint corner = hotspot - QPoint(5, 3) - bounds.topLeft();
        QImage image;
        if (flag && !hidden) {
            QTRY_COMPARE((image = imageOf(capture(grabber, 2))).pixel(corner + QPoint(2, 2)),
                         qRgb(255, 0, 255));
            QCOMPARE(image.pixel(corner), qRgb(255, 0, 255));
            // Blended over the flat colour (0x2878c8), not copied.
            const QRgb half = image.pixel(corner + QPoint(12, 8));
            // Half-transparent black over 0x2878c8 halves each channel: 0x28 gives 0x14, 0x78
            // gives 0x3c, 0xc8 gives 0x64. Two steps of rounding are allowed.
            QVERIFY2(qAbs(qRed(half) - 0x14) <= 2 && qAbs(qGreen(half) - 0x3c) <= 2 &&
                         qAbs(qBlue(half) - 0x64) <= 2,
                     qPrintable(QString::number(half, 16)));
            // Pixels just past each edge of the 16 by 16 shape must stay the flat colour, so
            // nothing is drawn beyond the cursor.
            for (const QPoint &outside :
                 {QPoint(-1, 0), QPoint(0, -1), QPoint(16, 0), QPoint(0, 16)})
                QCOMPARE(image.pixel(corner + outside), PatternWindow::Flat);
        } else {
            // Give a wrongly drawn cursor the time to show up.
            QTest::qWait(300);
            image = imageOf(capture(grabber, 2));
            // A 24 by 24 area around the cursor position, 4 pixels wider on each side, must be all
            // flat colour.
            const QImage around = image.copy(QRect(corner - QPoint(4, 4), QSize(24, 24)));
            QImage flat(around.size(), QImage::Format_RGB32);
            flat.fill(PatternWindow::Flat);
            QCOMPARE(around, flat);
        }
        window->unsetCursor();
    }

    void cursorByKindOfCapture_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("setting");
        QTest::addColumn<bool>("drawn");
        QTest::newRow("full screen") << 0 << true << true;
        QTest::newRow("window") << 2 << true << true;
        QTest::newRow("region") << 1 << true << false;
        QTest::newRow("full screen, setting off") << 0 << false << false;
        QTest::newRow("window, setting off") << 2 << false << false;
    }
    void cursorByKindOfCapture()
    {
        QFETCH(int, mode);
        QFETCH(bool, setting);
        QList<bool> asked;
        Grabber grabber({new CursorRecorder(&asked)});
        grabber.setCaptureCursor(setting);
        // The region overlay freezes the screen with the full-screen capture.
        grabber.setMode(mode);
        if (mode == 2)
            grabber.grabForegroundWindow();
        else
            grabber.grabFullScreen();
        QFETCH(bool, drawn);
        // Exactly one grab is made, and the cursor is requested only for full-screen and window
        // captures with the setting on.
        QCOMPARE(asked, QList<bool>{drawn});
    }

    void regionResults()
    {
        Grabber grabber(backendsNamed(QStringLiteral("failing")));
        QSignalSpy spy(&grabber, &Grabber::ready);
        grabber.setMode(1);
        // The region set through regionUpdated is reported back unchanged.
        grabber.regionUpdated(QRect(10, 20, 30, 40));
        QCOMPARE(grabber.region(), QRect(10, 20, 30, 40));
        // A cancelled selection brings nothing.
        grabber.regionGrabbed(QPixmap());
        // A null pixmap, meaning a cancelled selection, emits nothing.
        QCOMPARE(spy.size(), 0);
        QPixmap picture(30, 40);
        picture.fill(Qt::red);
        grabber.regionGrabbed(picture);
        QCOMPARE(spy.size(), 1);
        const UploadItemPtr item = spy.at(0).at(0).value<UploadItemPtr>();
        // The pixmap passed in becomes the item directly, so even the failing backend produces a
        // region item.
        QCOMPARE(item->kind, 1);
        QCOMPARE(imageOf(item).size(), QSize(30, 40));
        QCOMPARE(imageOf(item).pixel(0, 0), qRgb(255, 0, 0));
    }
};

int main(int argc, char **argv)
{
    XServer::Options options;
    // One screen of 1024 by 768 and no tray, matching the sizes the tests expect.
    options.screens = {QSize(1024, 768)};
    options.tray = false;
    return runOnXServer<TestCapture>(argc, argv, options);
}

#include "tst_capture.moc"
