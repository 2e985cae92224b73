/*
 * Runs on an X server with two screens side by side, 800x600 on the left and 640x480 on the right,
 * joined by Xinerama and with no window manager, and checks whole-desktop captures, rectangle
 * captures and the bounds of the foreground window. initTestCase puts one pattern window across
 * the border between the screens, and both the system and the toolkit backends must show it in
 * their captures. foregroundBounds writes window-manager properties onto the server by hand and
 * asks the platform for the foreground rectangle. It removes all of them again before comparing,
 * so no row leaves state behind for the next.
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

#include <memory>

namespace {

// The bounding box of both screens: 800 + 640 wide and as tall as the left screen. The strip from
// x 800 to 1440 and y 480 to 600 belongs to no screen.
const QRect Desktop(0, 0, 1440, 600);
const QRect LeftScreen(0, 0, 800, 600);
const QRect RightScreen(800, 0, 640, 480);

// Any name other than "system" gives the toolkit backend. The caller takes the new object:
// rectangles wraps it in a unique_ptr, and wholeDesktop hands it to a Grabber.
ICapture *backendNamed(const QString &name)
{
    return name == QLatin1String("system") ? Platform::instance()->createCapture()
                                           : static_cast<ICapture *>(new QtCapture);
}

} // namespace

// Two screens side by side as one desktop, and no window manager.
class TestCaptureScreens : public QObject
{
    Q_OBJECT
public:
    explicit TestCaptureScreens(XServer &server) : server(server) {}

private:
    XServer &server;
    // Created in initTestCase, deleted in cleanupTestCase, and shared by every test function in
    // between.
    PatternWindow *window = nullptr;
    // The window lies across the border between the screens.
    const QRect windowRect{0, 0, 1000, 200};

private Q_SLOTS:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::screens().size(), 2);
        // Confirms that the server's layout matches RightScreen, which the rows of rectangles and
        // foregroundBounds depend on.
        QCOMPARE(QGuiApplication::screens().at(1)->geometry(), RightScreen);
        window = new PatternWindow(windowRect.size(), windowRect.size());
        window->move(windowRect.topLeft());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // With no window manager nothing may move the window, so later checks can use windowRect
        // as its place on the desktop.
        QCOMPARE(window->geometry(), windowRect);
    }
    void cleanupTestCase() { delete window; }

    void wholeDesktop_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::newRow("system") << QStringLiteral("system");
        QTest::newRow("toolkit") << QStringLiteral("toolkit");
    }
    void wholeDesktop()
    {
        QFETCH(QString, backend);
        Grabber grabber({backendNamed(backend)});
        // The comma operator grabs again on each retry, until the window has been painted and
        // shows at the top-left of the capture.
        QTRY_VERIFY((grabber.grabFullScreen(),
                     window->shownIn(grabber.pixmap().toImage(), window->rect(), QPoint(0, 0))));
        QCOMPARE(grabber.pixmap().size(), Desktop.size());
    }

    void rectangles_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<bool>("inWindow");
        QTest::addColumn<QRect>("rect");
        for (const QString &backend : {QStringLiteral("system"), QStringLiteral("toolkit")}) {
            const QByteArray name = backend.toLatin1();
            // 780 to 839 spans the border at x 800. The second row starts at negative coordinates,
            // outside the desktop. The third gives the rectangle relative to the window, which
            // lies at the origin.
            QTest::addRow("%s: across the screens", name.constData())
                << backend << false << QRect(780, 30, 60, 40);
            QTest::addRow("%s: off the top-left corner", name.constData())
                << backend << false << QRect(-20, -10, 100, 80);
            QTest::addRow("%s: in window coordinates", name.constData())
                << backend << true << QRect(790, 20, 50, 40);
        }
    }
    void rectangles()
    {
        QFETCH(QString, backend);
        QFETCH(bool, inWindow);
        QFETCH(QRect, rect);
        const std::unique_ptr<ICapture> capture(backendNamed(backend));
        const QImage image =
            capture->grab(inWindow ? window->winId() : 0, rect, 2, false).toImage();
        QCOMPARE(image.size(), rect.size());
        // Worked case "off the top-left corner": area (-20,-10,100,80) meets the window in
        // (0,0,80,70). That part must appear at offset (20,10) in the image, and pixel (0,0), at
        // (-20,-10), must be black.
        const QRect area = rect.translated(inWindow ? windowRect.topLeft() : QPoint());
        const QRect common = area.intersected(windowRect);
        QVERIFY(window->shownIn(image, common.translated(-windowRect.topLeft()),
                                common.topLeft() - area.topLeft()));
        // Nothing lies outside the desktop.
        if (!Desktop.contains(area.topLeft()))
            QCOMPARE(image.pixel(0, 0), qRgb(0, 0, 0));
    }

    void foregroundWithoutWindowManager()
    {
        // With no manager announced, the foreground rectangle falls back to the whole desktop, and
        // the grab below comes out that size.
        QCOMPARE(Platform::instance()->windowBounds()->foregroundWindowRect(), Desktop);
        Grabber grabber;
        grabber.setMode(2);
        grabber.grabForegroundWindow();
        QCOMPARE(grabber.pixmap().size(), Desktop.size());
    }

    // What window managers leave on the server, faked: the active window, its frame,
    // the frame extents, client-side shadows, the maximised state.
    void foregroundBounds_data()
    {
        QTest::addColumn<bool>("managed");
        QTest::addColumn<QRect>("client");
        QTest::addColumn<QRect>("frame"); // null: not reparented
        QTest::addColumn<QList<quint32>>("frameExtents");
        QTest::addColumn<QList<quint32>>("shadow");
        QTest::addColumn<bool>("maximised");
        QTest::addColumn<QRect>("expected");

        const QRect client(100, 50, 300, 200);
        const QList<quint32> none;
        QTest::newRow("no active window")
            << true << QRect() << QRect() << none << none << false << Desktop;
        QTest::newRow("manager gone")
            << false << client << QRect() << none << none << false << Desktop;
        QTest::newRow("bare client")
            << true << client << QRect() << none << none << false << client;
        // _NET_FRAME_EXTENTS is left, right, top, bottom, and it grows the client. Here x is
        // 100-2=98, width 300+2+3=305, y 50-20=30 and height 200+20+4=224. A reparented client
        // yields its frame instead, and extents are not added to the frame again.
        QTest::newRow("frame extents") << true << client << QRect() << QList<quint32>{2, 3, 20, 4}
                                       << none << false << QRect(98, 30, 305, 224);
        QTest::newRow("reparented") << true << QRect(6, 22, 300, 200) << QRect(94, 28, 312, 228)
                                    << none << none << false << QRect(94, 28, 312, 228);
        QTest::newRow("reparented, with extents")
            << true << QRect(6, 22, 300, 200) << QRect(94, 28, 312, 228)
            << QList<quint32>{6, 6, 22, 6} << none << false << QRect(94, 28, 312, 228);
        // Shadow extents shrink the client in the same order: 100+10=110, 300-10-12=278, 50+8=58
        // and 200-8-14=178.
        QTest::newRow("client-side shadow")
            << true << client << QRect() << none << QList<quint32>{10, 12, 8, 14} << false
            << QRect(110, 58, 278, 178);
        // A maximised window reaching past the edges becomes the screen it lies on. Without the
        // maximised state it is kept as it is, edges and all.
        QTest::newRow("maximised over the edges")
            << true << QRect(-4, -4, 808, 608) << QRect() << none << none << true << LeftScreen;
        QTest::newRow("maximised on the right screen")
            << true << QRect(796, -4, 648, 488) << QRect() << none << none << true << RightScreen;
        QTest::newRow("not maximised, over the edges")
            << true << QRect(-4, -4, 808, 608) << QRect() << none << none << false
            << QRect(-4, -4, 808, 608);
    }
    void foregroundBounds()
    {
        QFETCH(bool, managed);
        QFETCH(QRect, client);
        QFETCH(QRect, frame);
        QFETCH(QList<quint32>, frameExtents);
        QFETCH(QList<quint32>, shadow);
        QFETCH(bool, maximised);
        QFETCH(QRect, expected);

        const QString window = QStringLiteral("WINDOW");
        const QString cardinal = QStringLiteral("CARDINAL");
        // An off-screen 1x1 window serves as the manager's check window. A live manager's check
        // window names itself, and "manager gone" makes it name 0 while the root still points to
        // it.
        const quint32 check = server.createWindow(QRect(-10, -10, 1, 1));
        server.setProperty(check, QStringLiteral("_NET_SUPPORTING_WM_CHECK"), window,
                           {managed ? check : 0});
        server.setProperty(0, QStringLiteral("_NET_SUPPORTING_WM_CHECK"), window, {check});
        const quint32 parent = frame.isNull() ? 0 : server.createWindow(frame);
        // Inside the frame when there is one. No active window leaves _NET_ACTIVE_WINDOW at 0.
        const quint32 active = client.isNull() ? 0 : server.createWindow(client, parent);
        server.setProperty(0, QStringLiteral("_NET_ACTIVE_WINDOW"), window, {active});
        if (!frameExtents.isEmpty())
            server.setProperty(active, QStringLiteral("_NET_FRAME_EXTENTS"), cardinal,
                               frameExtents);
        if (!shadow.isEmpty())
            server.setProperty(active, QStringLiteral("_GTK_FRAME_EXTENTS"), cardinal, shadow);
        if (maximised)
            server.setProperty(active, QStringLiteral("_NET_WM_STATE"), QStringLiteral("ATOM"),
                               {server.atom(QStringLiteral("_NET_WM_STATE_MAXIMIZED_VERT")),
                                server.atom(QStringLiteral("_NET_WM_STATE_MAXIMIZED_HORZ"))});

        // Read before the cleanup below, and compared only after it, so a failing QCOMPARE, which
        // returns, cannot leave properties or windows behind for the next row. The client is
        // destroyed before its frame.
        const QRect bounds = Platform::instance()->windowBounds()->foregroundWindowRect();

        server.deleteProperty(0, QStringLiteral("_NET_ACTIVE_WINDOW"));
        server.deleteProperty(0, QStringLiteral("_NET_SUPPORTING_WM_CHECK"));
        for (quint32 w : {active, parent, check})
            if (w)
                server.destroyWindow(w);
        QCOMPARE(bounds, expected);
    }
};

// Two screens joined by Xinerama, with neither a window manager nor a tray.
int main(int argc, char **argv)
{
    XServer::Options options;
    options.screens = {LeftScreen.size(), RightScreen.size()};
    options.xinerama = true;
    options.windowManager = false;
    options.tray = false;
    return runOnXServer<TestCaptureScreens>(argc, argv, options);
}

#include "tst_capture_screens.moc"
