/*
 * Runs the whole program on a test X server, with a local fake HTTP server taking the upload. The
 * capture hotkey opens the region overlay, a mouse drag picks a region of a magenta backdrop, the
 * editor opens on it, a rectangle is drawn with real input, and Ctrl+Enter publishes. Input goes
 * through xdotool and screenshots through the import tool, both run on the test server. The
 * uploaded image is decoded from the recorded request and probed pixel by pixel.
 */
#include "FakeHttpServer.h"
#include "ProgramRunner.h"
#include "XTestMain.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QSettings>
#include <QTest>
#include <QWidget>

// The real program: a region captured with the hotkey opens in the editor, a rectangle is
// drawn on it with the mouse, and Ctrl+Enter uploads the annotated picture.
class TestEditorProgram : public QObject
{
    Q_OBJECT

    XServer &server;

    QByteArray xdotool(const QStringList &arguments) const
    {
        return server.run(QStringLiteral("xdotool"), arguments);
    }

    // Visible windows of the program: the region overlay covers the screen, the editor not.
    bool overlayShown() const { return !programWindows(true).isEmpty(); }
    QList<quint32> programWindows(bool fullScreen) const
    {
        // Windows of class vistrelle count as full screen when their geometry equals the primary
        // screen's; windows 100 pixels wide or narrower are left out either way.
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        QList<quint32> ids;
        const auto windows = server.windowsOfClass(QStringLiteral("vistrelle"), true);
        for (const auto &[id, rect] : windows)
            if ((rect == screen) == fullScreen && rect.width() > 100)
                ids << id;
        return ids;
    }

    QImage screenshot() const
    {
        const QString file = QDir::temp().filePath(QStringLiteral("vistrelle-editor.png"));
        // Grabs the root window, the whole screen, into a temporary PNG, read back as RGB32 so its
        // pixels compare with qRgb values.
        server.run(QStringLiteral("import"),
                   {QStringLiteral("-window"), QStringLiteral("root"), file});
        return QImage(file).convertToFormat(QImage::Format_RGB32);
    }

    // Where the screen shows the colour: the bounding box of its pixels.
    static QRect area(const QImage &image, QRgb color)
    {
        QRect box;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) == color)
                    box |= QRect(x, y, 1, 1);
        return box;
    }

    // True when a pixel within one of the point has the colour.
    static bool near(const QImage &image, QPoint at, QRgb color)
    {
        // Allows one pixel of antialiasing or offset in any direction; the probe point must lie at
        // least one pixel inside the image.
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (image.pixel(at + QPoint(dx, dy)) == color)
                    return true;
        return false;
    }

public:
    explicit TestEditorProgram(XServer &server) : server(server) {}

private Q_SLOTS:
    void drawnRectangleIsUploaded()
    {
        FakeHttpServer imgur;
        // The reply reports a 301x201 picture, matching the region picked below.
        imgur.enqueue(200, "{\"data\":{\"id\":\"e1\",\"link\":\"https://i.example.test/e1.png\","
                           "\"deletehash\":\"d\",\"width\":301,\"height\":201,\"size\":999}}");
        ProgramRunner runner(server);
        {
            // The settings are written in their own scope, so QSettings flushes the file on
            // destruction, before the program starts and reads it.
            QSettings ini(runner.home() + QStringLiteral("/vistrelle.ini"), QSettings::IniFormat);
            ini.setValue(QStringLiteral("CaptureMouse"), false);
            ini.setValue(QStringLiteral("Servers/Imgur"), imgur.url());
        }
        runner.start();
        // The program counts as started once its tray icon appears.
        QTRY_VERIFY_WITH_TIMEOUT(server.trayIconOf(QStringLiteral("vistrelle")) != 0, 15000);

        const QRgb magenta = qRgb(255, 0, 255);
        QWidget backdrop;
        backdrop.setWindowFlags(Qt::FramelessWindowHint);
        backdrop.setStyleSheet(QStringLiteral("background: #ff00ff"));
        // Magenta fills the screen except for the bottom 40 pixels, so the region drawn later is
        // pure magenta.
        backdrop.setGeometry(QGuiApplication::primaryScreen()->geometry().adjusted(0, 0, 0, -40));
        backdrop.show();
        QVERIFY(QTest::qWaitForWindowExposed(&backdrop));

        // Print opens the region overlay; a 301 x 201 region of magenta goes to the editor.
        QTRY_VERIFY_WITH_TIMEOUT(area(screenshot(), magenta).width() > 1000, 10000);
        // Print is sent only after the screenshots show magenta over 1000 pixels wide, so the
        // capture sees the backdrop.
        xdotool({QStringLiteral("key"), QStringLiteral("Print")});
        QTRY_VERIFY_WITH_TIMEOUT(overlayShown(), 10000);
        // Dragging from (900, 600) to (600, 400) spans 300 by 200; counting both end pixels gives
        // the 301x201 region.
        xdotool({QStringLiteral("mousemove"), QStringLiteral("900"), QStringLiteral("600"),
                 QStringLiteral("mousedown"), QStringLiteral("1"), QStringLiteral("mousemove"),
                 QStringLiteral("600"), QStringLiteral("400"), QStringLiteral("mousemove"),
                 QStringLiteral("600"), QStringLiteral("400"), QStringLiteral("mouseup"),
                 QStringLiteral("1")});
        // The editor is the one program window that does not cover the screen.
        QTRY_VERIFY_WITH_TIMEOUT(programWindows(false).size() == 1, 15000);
        const quint32 editor = programWindows(false).first();
        // Hiding the backdrop leaves the editor's picture as the only magenta, so its bounding box
        // places the picture on screen.
        backdrop.hide();

        // The only magenta left on the screen is the picture in the editor.
        QRect picture;
        QTRY_VERIFY_WITH_TIMEOUT((picture = area(screenshot(), magenta)).size() == QSize(301, 201),
                                 10000);

        // U picks the rectangle tool; the drag draws from (40, 30) to (200, 150).
        xdotool(
            {QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(editor)});
        // The editor was activated first so that this key reaches it; U picks the rectangle tool.
        xdotool({QStringLiteral("key"), QStringLiteral("u")});
        // The points are relative to the picture, so the rectangle lands at (40, 30)-(200, 150)
        // inside the 301x201 picture.
        const QPoint from = picture.topLeft() + QPoint(40, 30);
        const QPoint to = picture.topLeft() + QPoint(200, 150);
        xdotool({QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y()),
                 QStringLiteral("mousedown"), QStringLiteral("1"), QStringLiteral("mousemove"),
                 QString::number((from.x() + to.x()) / 2), QString::number((from.y() + to.y()) / 2),
                 QStringLiteral("mousemove"), QString::number(to.x()), QString::number(to.y()),
                 QStringLiteral("mouseup"), QStringLiteral("1")});
        // Ctrl+Enter publishes the annotated picture, which starts the upload.
        xdotool({QStringLiteral("key"), QStringLiteral("ctrl+Return")});

        QVERIFY(imgur.waitForRequests(1, 20000));
        const QImage sent = QImage::fromData(imgur.requests().first().part("image").body)
                                .convertToFormat(QImage::Format_RGB32);
        QCOMPARE(sent.size(), QSize(301, 201));
        const QRgb red = qRgb(0xD6, 0x08, 0x08);
        // One probe on each side of the outline: x = 40 and 200 at mid-height, y = 30 and 150 at
        // mid-width, each with a pixel of slack.
        for (const QPoint edge :
             {QPoint(40, 90), QPoint(200, 90), QPoint(120, 30), QPoint(120, 150)})
            QVERIFY2(near(sent, edge, red),
                     qPrintable(QStringLiteral("%1,%2").arg(edge.x()).arg(edge.y())));
        // The centre shows the rectangle is unfilled; (10, 10), (290, 190) and (30, 90) lie
        // outside it, and all stay magenta.
        for (const QPoint plain :
             {QPoint(120, 90), QPoint(10, 10), QPoint(290, 190), QPoint(30, 90)})
            QCOMPARE(sent.pixel(plain), magenta);
        // Publishing closed the editor.
        QTRY_VERIFY_WITH_TIMEOUT(!programWindows(false).contains(editor), 10000);
    }
};

int main(int argc, char **argv)
{
    // Builds the test object on an X server with default options and runs its slots there.
    return runOnXServer<TestEditorProgram>(argc, argv, XServer::Options());
}

#include "tst_editorprogram.moc"
