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

// Screens with a device-pixel ratio of 2: captures, window sizes and selections must come
// out in device pixels. With VISTRELLE_MIXED_RATIOS set the desktop is two screens, the
// left one at a ratio of 1 and the right one at 2.
namespace {

const bool Mixed = qEnvironmentVariableIsSet("VISTRELLE_MIXED_RATIOS");
// In device pixels, the X server's own.
const QSize SingleScreen(1280, 800);
const QRect LeftScreen(0, 0, 800, 600);
const QRect RightScreen(800, 0, 640, 480);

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
        QCOMPARE(QGuiApplication::screens().last()->devicePixelRatio(), 2.0);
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
        const QRect screen = Mixed ? RightScreen : QRect(QPoint(0, 0), SingleScreen);
        const QRect logical(screen.topLeft() + QPoint(50, 30), QSize(100, 60));
        const QRect device(screen.topLeft() + QPoint(100, 60), QSize(200, 120));
        Halves window(logical);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // One on the left screen too, at a ratio of 1.
        Halves left(QRect(20, 20, 100, 40));
        if (Mixed) {
            left.show();
            QVERIFY(QTest::qWaitForWindowExposed(&left));
        }

        Grabber grabber({backendNamed(backend)});
        QTRY_VERIFY((grabber.grabFullScreen(), showsHalves(grabber.pixmap().toImage(), device)));
        const QImage shot = grabber.pixmap().toImage();
        QCOMPARE(shot.size(), desktopSize());
        if (Mixed)
            QVERIFY(showsHalves(shot, QRect(20, 20, 100, 40)));
    }

    void overlaySelectsDevicePixels()
    {
        if (Mixed)
            QSKIP("the overlay works at the primary screen's ratio");
        QImage desktop(SingleScreen, QImage::Format_RGB32);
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
        // It covers the whole screen and shows the desktop at its own size.
        QCOMPARE(overlay->geometry(), QRect(0, 0, 640, 400));
        QCOMPARE(overlay->frozenPicture().size(), SingleScreen);

        // The toolkit reports the pointer in whole logical pixels: a drag between even device
        // pixels is exact, and its inclusive size an odd number of device pixels.
        server.run(QStringLiteral("xdotool"),
                   {QStringLiteral("mousemove"), QStringLiteral("150"), QStringLiteral("80"),
                    QStringLiteral("mousedown"), QStringLiteral("1"), QStringLiteral("mousemove"),
                    QStringLiteral("400"), QStringLiteral("300"), QStringLiteral("mousemove"),
                    QStringLiteral("830"), QStringLiteral("560"), QStringLiteral("mouseup"),
                    QStringLiteral("1")});
        QTRY_COMPARE_WITH_TIMEOUT(ready.size(), 1, 10000);
        const auto item = ImageItem::cast(ready.first().first().value<UploadItemPtr>());
        QVERIFY(item);
        QCOMPARE(item->image.size(), QSize(681, 481));
        QCOMPARE(item->image.convertToFormat(QImage::Format_RGB32),
                 desktop.copy(QRect(150, 80, 681, 481)));
        QCOMPARE(grabber.region(), QRect(150, 80, 681, 481));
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
        qputenv("QT_SCREEN_SCALE_FACTORS", "1;2");
    } else {
        options.screens = {SingleScreen};
        qputenv("QT_SCALE_FACTOR", "2");
    }
    return runOnXServer<TestCaptureHiDpi>(argc, argv, options);
}

#include "tst_capture_hidpi.moc"
