/*
 * Runs AppCore on a FakePlatform installed with Platform::setInstance, so hotkey registration and
 * screen grabs go only through the fake. The fake records the grabbed rectangles, cursor flags and
 * hotkeys. startCore() rewrites the settings file to turn off first run, statistics, updates,
 * upload provider, editor and cursor capture, then builds a fresh core. Each case stops the core's
 * service thread before dropping it, and cleanup() clears what the fake recorded.
 */
#include "FakePlatform.h"

#include "app/AppCore.h"
#include "app/AppPaths.h"
#include "app/ImageItem.h"
#include "capture/GlobalShortcuts.h"
#include "capture/Grabber.h"

#include <QApplication>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// The core on a platform handed in by the test: hotkeys and captures go through it only.
class TestPlatform : public QObject
{
    Q_OBJECT

    QTemporaryDir home;
    // The fake is a member, so it outlives every core; initTestCase gives it a 400x300 picture and
    // a foreground window of 120x80 at (40, 30).
    FakePlatform platform;

    AppCore *startCore()
    {
        // clear() drops whatever an earlier case left, so each core starts from these values only.
        QSettings ini(AppPaths::settingsFile(), QSettings::IniFormat);
        ini.clear();
        ini.setValue(QStringLiteral("FirstRun"), false);
        ini.setValue(QStringLiteral("Statistics"), false);
        ini.setValue(QStringLiteral("Update/Enabled"), false); // no real update server
        ini.setValue(QStringLiteral("Provider"), QStringLiteral("none"));
        ini.setValue(QStringLiteral("Editor"), false);
        ini.setValue(QStringLiteral("CaptureMouse"), false);
        ini.sync();
        return new AppCore;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(home.isValid());
        qputenv("VISTRELLE_HOME", home.path().toUtf8());
        platform.picture = QImage(400, 300, QImage::Format_RGB32);
        platform.picture.fill(Qt::darkCyan);
        // The window bounds the fake reports; the Alt+Print row expects exactly this rect to be
        // grabbed.
        platform.bounds.rect = QRect(40, 30, 120, 80);
        Platform::setInstance(&platform);
    }
    void cleanupTestCase() { Platform::setInstance(nullptr); }
    void cleanup()
    {
        platform.grabbed.clear();
        platform.cursors.clear();
        platform.hotkeyTable.refused.clear();
    }

    void hotkeysCaptureThroughThePlatform_data()
    {
        // mode is the kind of item the grab produces: 0 for the full screen and 2 for the
        // foreground window.
        QTest::addColumn<QKeyCombination>("keys");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QRect>("rect");
        const QRect screen = QApplication::primaryScreen()->geometry();
        QTest::newRow("Ctrl+Print: full screen")
            << QKeyCombination(Qt::ControlModifier, Qt::Key_Print) << 0 << screen;
        QTest::newRow("Alt+Print: foreground window")
            << QKeyCombination(Qt::AltModifier, Qt::Key_Print) << 2 << QRect(40, 30, 120, 80);
    }
    void hotkeysCaptureThroughThePlatform()
    {
        QFETCH(QKeyCombination, keys);
        QFETCH(int, mode);
        QFETCH(QRect, rect);
        std::unique_ptr<AppCore> core(startCore());
        // Three hotkeys are registered with the fake at start-up.
        QCOMPARE(platform.hotkeyTable.keys().size(), 3);
        QSignalSpy ready(core->grabber(), &Grabber::ready);

        // press() reports whether a registered hotkey matched, and the grab is synchronous, so
        // ready has already fired on the next line.
        QVERIFY(platform.hotkeyTable.press(keys));
        QCOMPARE(ready.size(), 1);
        const auto item = ImageItem::cast(ready.first().first().value<UploadItemPtr>());
        QVERIFY(item);
        QCOMPARE(item->kind, mode);
        QCOMPARE(platform.grabbed, QList<QRect>{rect});
        // The cursor is left out because CaptureMouse was set to false.
        QCOMPARE(platform.cursors, QList<bool>{false});
        // The image is cut to the rect: 120x80 for the window row, the screen's size for the
        // full-screen row.
        QCOMPARE(item->image.size(), rect.size());
        // The fake picture is a flat dark cyan, so pixel (0, 0) of any cut shows that colour.
        QCOMPARE(item->image.pixelColor(0, 0), QColor(Qt::darkCyan));
        core->stopServiceThread();
    }

    // A combination the system refuses stays stored but unregistered; the core's end
    // gives back every hotkey it holds.
    void refusedAndReleasedHotkeys()
    {
        // Print is refused, so only two of the three keys register and the Rectangle hotkey stays
        // off.
        platform.hotkeyTable.refused = {QKeyCombination(Qt::Key_Print)};
        std::unique_ptr<AppCore> core(startCore());
        QCOMPARE(platform.hotkeyTable.keys().size(), 2);
        QVERIFY(!core->shortcuts()->hotkey(GlobalShortcuts::Rectangle));
        QVERIFY(core->shortcuts()->hotkey(GlobalShortcuts::Fullscreen));
        QVERIFY(!platform.hotkeyTable.press(QKeyCombination(Qt::Key_Print)));
        core->stopServiceThread();
        core.reset();
        // Destroying the core unregisters the hotkeys it still held.
        QVERIFY(platform.hotkeyTable.registered.isEmpty());
    }
};

QTEST_MAIN(TestPlatform)
#include "tst_platform.moc"
