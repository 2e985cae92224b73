#include "PictureCapture.h"
#include "XServer.h"
#include "XTestMain.h"

#include "app/ImageItem.h"
#include "capture/Grabber.h"
#include "capture/QtCapture.h"
#include "capture/RegionGrab.h"
#include "platform/ICapture.h"
#include "platform/Platform.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QSignalSpy>

#include <algorithm>

// Screens with a device-pixel ratio of 2: captures, window sizes and selections must come
// out in device pixels. With VISTRELLE_MIXED_RATIOS set ("1;2" or "2;1") the desktop is two
// screens side by side at those ratios, left first; VISTRELLE_PRIMARY_RIGHT makes the right
// one the primary screen.
namespace {

const QByteArray MixedRatios = qgetenv("VISTRELLE_MIXED_RATIOS");
const bool Mixed = !MixedRatios.isEmpty();
// In device pixels, the X server's own.
const QSize SingleScreen(1280, 800);
const QRect LeftScreen(0, 0, 800, 600);
const QRect RightScreen(800, 0, 640, 480);
// The screens at a ratio of 2 and 1 when mixed.
const QRect HighScreen = MixedRatios.startsWith('2') ? LeftScreen : RightScreen;
const QRect LowScreen = MixedRatios.startsWith('2') ? RightScreen : LeftScreen;

ICapture *backendNamed(const QString &name)
{
    return name == QLatin1String("system") ? Platform::instance()->createCapture()
                                           : static_cast<ICapture *>(new QtCapture);
}

// A window of two flat halves, red and blue, without a window manager to move it.
class Halves : public QWidget
{
public:
    explicit Halves(const QRect &logical)
        : QWidget(nullptr, Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint)
    {
        setGeometry(logical);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(QRect(0, 0, width() / 2, height()), Qt::red);
        painter.fillRect(QRect(width() / 2, 0, width() - width() / 2, height()), Qt::blue);
    }
};

// Whether `image` shows a red-and-blue window over the device rectangle `device`.
bool showsHalves(const QImage &image, const QRect &device)
{
    const auto at = [&image](int x, int y) { return QColor(image.pixel(x, y)); };
    return at(device.left() + 1, device.top() + 1) == Qt::red &&
           at(device.left() + device.width() / 2 - 2, device.bottom() - 1) == Qt::red &&
           at(device.left() + device.width() / 2 + 2, device.top() + 1) == Qt::blue &&
           at(device.right() - 1, device.bottom() - 1) == Qt::blue &&
           at(device.left() - 1, device.top() + 1) != Qt::red &&
           at(device.right() + 1, device.top() + 1) != Qt::blue;
}

} // namespace

class TestCaptureHiDpi : public QObject
{
    Q_OBJECT
public:
    explicit TestCaptureHiDpi(XServer &server) : server(server) {}

private:
    XServer &server;

    QSize desktopSize() const { return Mixed ? (LeftScreen | RightScreen).size() : SingleScreen; }

private Q_SLOTS:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::screens().size(), Mixed ? 2 : 1);
        QCOMPARE(QGuiApplication::screenAt(Mixed ? HighScreen.topLeft() : QPoint(0, 0))
                     ->devicePixelRatio(),
                 2.0);
        QCOMPARE(Grabber::virtualDesktop(), QRect(QPoint(0, 0), desktopSize()));
    }

    void windowsLandOnTheirDevicePixels_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::newRow("system") << QStringLiteral("system");
        QTest::newRow("toolkit") << QStringLiteral("toolkit");
    }
    void windowsLandOnTheirDevicePixels()
    {
        QFETCH(QString, backend);
        // On a screen at a ratio of 2 a logical rectangle covers twice its size in device
        // pixels, from the screen's origin.
        const QRect screen = Mixed ? HighScreen : QRect(QPoint(0, 0), SingleScreen);
        const QRect logical(screen.topLeft() + QPoint(50, 30), QSize(100, 60));
        const QRect device(screen.topLeft() + QPoint(100, 60), QSize(200, 120));
        Halves window(logical);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // One on the other screen too, at a ratio of 1.
        const QRect low(LowScreen.topLeft() + QPoint(20, 20), QSize(100, 40));
        Halves other(low);
        if (Mixed) {
            other.show();
            QVERIFY(QTest::qWaitForWindowExposed(&other));
        }

        Grabber grabber({backendNamed(backend)});
        QTRY_VERIFY((grabber.grabFullScreen(), showsHalves(grabber.pixmap().toImage(), device)));
        const QImage shot = grabber.pixmap().toImage();
        QCOMPARE(shot.size(), desktopSize());
        if (Mixed)
            QVERIFY(showsHalves(shot, low));
    }

    void overlaySelectsDevicePixels()
    {
        QImage desktop(desktopSize(), QImage::Format_RGB32);
        for (int y = 0; y < desktop.height(); ++y)
            for (int x = 0; x < desktop.width(); ++x)
                desktop.setPixel(x, y, qRgb(x & 0xff, y & 0xff, ((x >> 8) << 4) | (y >> 8)));
        Grabber grabber({new PictureCapture(desktop)});
        QSignalSpy ready(&grabber, &Grabber::ready);
        grabber.showRegionGrab();
        const auto shown = [] {
            for (QWidget *widget : QApplication::topLevelWidgets())
                if (auto *overlay = qobject_cast<RegionGrab *>(widget);
                    overlay && overlay->isVisible())
                    return overlay;
            return static_cast<RegionGrab *>(nullptr);
        };
        QTRY_VERIFY_WITH_TIMEOUT(shown(), 10000);
        RegionGrab *overlay = shown();
        // It covers every screen and shows the desktop there at its own size, whatever
        // ratio the screen under it has.
        QCOMPARE(overlay->frozenPicture().size(), desktopSize());
        QVERIFY(QTest::qWaitForWindowExposed(overlay));
        Grabber screen({backendNamed(QStringLiteral("system"))});
        const QList<QPoint> probes =
            Mixed ? QList<QPoint>{{10, 10}, {790, 590}, {810, 10}, {1430, 470}}
                  : QList<QPoint>{{10, 10}, {1270, 790}};
        const auto dimmed = [&](const QImage &shot, const QPoint &at) {
            // Outside a selection the picture is shaded with black at an alpha of 100.
            const QColor want = desktop.pixelColor(at);
            const QColor got = shot.pixelColor(at);
            const auto near = [](int a, int b) { return qAbs(a * 155 / 255 - b) <= 2; };
            return near(want.red(), got.red()) && near(want.green(), got.green()) &&
                   near(want.blue(), got.blue());
        };
        QTRY_VERIFY_WITH_TIMEOUT(
            (screen.grabFullScreen(),
             std::all_of(probes.begin(), probes.end(),
                         [&](const QPoint &at) { return dimmed(screen.pixmap().toImage(), at); })),
            10000);

        // The toolkit reports the pointer in whole logical pixels: a drag between even device
        // pixels is exact, and its inclusive size an odd number of device pixels. When mixed
        // it runs from one screen into the other.
        const QPoint from(150, 80);
        const QPoint to = Mixed ? QPoint(1030, 400) : QPoint(830, 560);
        const QRect expected(from, to);
        server.run(QStringLiteral("xdotool"),
                   {QStringLiteral("mousemove"), QString::number(from.x()),
                    QString::number(from.y()), QStringLiteral("mousedown"), QStringLiteral("1"),
                    QStringLiteral("mousemove"), QStringLiteral("400"), QStringLiteral("300"),
                    QStringLiteral("mousemove"), QString::number(to.x()), QString::number(to.y()),
                    QStringLiteral("mouseup"), QStringLiteral("1")});
        QTRY_COMPARE_WITH_TIMEOUT(ready.size(), 1, 10000);
        const auto item = ImageItem::cast(ready.first().first().value<UploadItemPtr>());
        QVERIFY(item);
        QCOMPARE(item->image.size(), expected.size());
        QCOMPARE(item->image.convertToFormat(QImage::Format_RGB32), desktop.copy(expected));
        QCOMPARE(grabber.region(), expected);
    }
};

int main(int argc, char **argv)
{
    XServer::Options options;
    options.windowManager = false;
    options.tray = false;
    if (Mixed) {
        options.screens = {LeftScreen.size(), RightScreen.size()};
        options.xinerama = true;
        options.primary = qEnvironmentVariableIsSet("VISTRELLE_PRIMARY_RIGHT") ? 1 : 0;
        // By name: the toolkit lists the primary screen first.
        const QList<QByteArray> ratios = MixedRatios.split(';');
        qputenv("QT_SCREEN_SCALE_FACTORS",
                "XVFB-0=" + ratios.value(0) + ";XVFB-1=" + ratios.value(1));
    } else {
        options.screens = {SingleScreen};
        qputenv("QT_SCALE_FACTOR", "2");
    }
    return runOnXServer<TestCaptureHiDpi>(argc, argv, options);
}

#include "tst_capture_hidpi.moc"
