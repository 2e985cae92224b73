/*
 * Exercises the capture hotkeys on a private X server: which combinations the platform refuses,
 * how Qt keys translate to X keysyms, and whether default and user-set hotkeys start captures.
 * init() gives each test a fresh temporary home, and startCore() writes a settings file there
 * before constructing AppCore, so the core reads the prepared values. cleanup() stops any core
 * left running. Keys are injected with xdotool, and a capture is detected as a new row in the
 * uploads table. KeyHolder grabs a key as another X client would, so that registration fails.
 */
#include "../app/FakeHostPlugins.h"
#include "FakePlatform.h"
#include "KeyHolder.h"
#include "ProgramRunner.h"
#include "XTestMain.h"

#include "app/AppCore.h"
#include "app/AppPaths.h"
#include "app/ISettingsListener.h"
#include "capture/GlobalShortcuts.h"
#include "pipeline/ServiceThread.h"
#include "platform/x11/X11Hotkeys.h"

#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <X11/keysym.h>
#include <xcb/xcb.h>

// Links the recording observer plugin whose event strings defaultHotkeysCapture() checks.
Q_IMPORT_PLUGIN(RecordingObserver)

namespace {
// A system without global hotkeys, as a Wayland desktop is to the program.
struct KeylessPlatform : FakePlatform
{
    // Null hotkeys means nothing can be registered, yet refused() must still come back empty.
    IHotkeys *hotkeys() override { return nullptr; }
};

struct CountingListener : ISettingsListener
{
    // Counts settings-change notifications, letting setRules() check that storing an unchanged
    // value notifies nobody.
    int calls = 0;
    void onSettingsChanged(const QString &, const QVariant &) override { ++calls; }
};
} // namespace

// The capture hotkeys on a private X server with a window manager.
class TestShortcuts : public QObject
{
    Q_OBJECT

    XServer &server;
    // Created in init() and deleted in cleanup(), so each test has its own directory.
    QTemporaryDir *home = nullptr;
    AppCore *core = nullptr;

    void startCore()
    {
        // Written before AppCore exists, so the core reads these values on construction; sync()
        // puts them on disk first.
        QSettings ini(AppPaths::settingsFile(), QSettings::IniFormat);
        ini.setValue(QStringLiteral("FirstRun"), false);
        ini.setValue(QStringLiteral("Statistics"), false);
        ini.setValue(QStringLiteral("Update/Enabled"), false); // no real update server
        ini.setValue(QStringLiteral("Provider"), QStringLiteral("none"));
        ini.setValue(QStringLiteral("Editor"), false);
        ini.setValue(QStringLiteral("SaveCopyIn"), home->filePath(QStringLiteral("shots")));
        ini.sync();
        core = new AppCore;
    }
    void stopCore()
    {
        // The service thread is stopped before the delete, while the core it belongs to still
        // exists.
        core->stopServiceThread();
        delete core;
        core = nullptr;
    }
    int rows()
    {
        // Returns -1 if the query fails. That never equals an expected count, so a QTRY check
        // keeps polling until its timeout.
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("history")));
        return q.exec(QStringLiteral("SELECT count(*) FROM uploads")) && q.next()
                   ? q.value(0).toInt()
                   : -1;
    }
    void press(const QString &keys)
    {
        // xdotool sends a real key event to the test's X server, where global hotkey grabs can see
        // it.
        server.run(QStringLiteral("xdotool"), {QStringLiteral("key"), keys});
    }

public:
    explicit TestShortcuts(XServer &server) : server(server) {}

private Q_SLOTS:
    void init()
    {
        home = new QTemporaryDir;
        // Set before any core is created, so each test starts from its own empty home.
        qputenv("VISTRELLE_HOME", home->path().toUtf8());
        // Events recorded by an earlier test would otherwise spoil the prefix check in
        // defaultHotkeysCapture().
        RecordingObserver::events().clear();
    }
    void cleanup()
    {
        // A failed check can leave the core running, so it is stopped before home and the files in
        // it are deleted.
        if (core)
            stopCore();
        delete home;
    }

    void refusedHotkeys_data()
    {
        QTest::addColumn<bool>("keyless");
        QTest::addColumn<QString>("refused");
        // The fake refuses only plain Print, so the joined names are just "Print".
        QTest::newRow("one held elsewhere") << false << "Print";
        // Nothing is registered there, but nothing was refused either.
        QTest::newRow("system without hotkeys") << true << "";
    }
    void refusedHotkeys()
    {
        QFETCH(bool, keyless);
        FakePlatform fake;
        KeylessPlatform keylessFake;
        // The fake hotkey table refuses plain Print when the core tries to register it.
        fake.hotkeyTable.refused = {QKeyCombination(Qt::Key_Print)};
        Platform::setInstance(keyless ? &keylessFake : &fake);
        startCore();
        QStringList names;
        // PortableText gives key names that do not depend on the locale.
        for (const QKeySequence &keys : core->shortcuts()->refused())
            names.append(keys.toString(QKeySequence::PortableText));
        stopCore();
        // The instance points at stack objects, so it is reset before they go out of scope.
        Platform::setInstance(nullptr);
        QTEST(names.join(QLatin1Char(',')), "refused");
    }

    void keyTranslation_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<quint32>("keysym");
        QTest::newRow("Print") << int(Qt::Key_Print) << quint32(XK_Print);
        // F20 through F29 translate to keypad digits 0 through 9, while F19 stays a function key.
        QTest::newRow("F20 is keypad 0") << int(Qt::Key_F20) << quint32(XK_KP_0);
        QTest::newRow("F29 is keypad 9") << int(Qt::Key_F29) << quint32(XK_KP_9);
        QTest::newRow("F19") << int(Qt::Key_F19) << quint32(XK_F19);
        QTest::newRow("letter") << int(Qt::Key_Q) << quint32(XK_q);
        QTest::newRow("keypad plus") << int(Qt::Key_Plus) << quint32(XK_KP_Add);
        // A key with no X equivalent gives keysym 0.
        QTest::newRow("no equivalent") << int(Qt::Key_Launch0) << 0u;
    }
    void keyTranslation()
    {
        QFETCH(int, key);
        QTEST(X11Hotkeys::keysym(Qt::Key(key)), "keysym");
    }

    void defaultHotkeysCapture()
    {
        startCore();
        GlobalShortcuts *shortcuts = core->shortcuts();
        // All three default hotkeys must be registered before any key is sent.
        QVERIFY(shortcuts->hotkey(GlobalShortcuts::Fullscreen));
        QVERIFY(shortcuts->hotkey(GlobalShortcuts::Rectangle));
        QVERIFY(shortcuts->hotkey(GlobalShortcuts::Window));
        // Ctrl+Print starts a full-screen capture and Alt+Print a window capture. Each adds one
        // uploads row, waited for up to 10 seconds.
        press(QStringLiteral("ctrl+Print"));
        QTRY_COMPARE_WITH_TIMEOUT(rows(), 1, 10000);
        press(QStringLiteral("alt+Print"));
        QTRY_COMPARE_WITH_TIMEOUT(rows(), 2, 10000);
        // With Num Lock on the keys still count.
        press(QStringLiteral("Num_Lock"));
        press(QStringLiteral("ctrl+Print"));
        press(QStringLiteral("Num_Lock"));
        QTRY_COMPARE_WITH_TIMEOUT(rows(), 3, 10000);
        const QStringList events = RecordingObserver::events();
        // The first two events show the shortcut being handled before the capture it starts.
        QCOMPARE(events.mid(0, 2),
                 (QStringList{"shortcut/fullscreen/Ctrl+Print", "capture/fullscreen/"}));
        QVERIFY(events.contains(QStringLiteral("shortcut/window/Alt+Print")));
    }

    void switchedOffStaysOffAfterRestart()
    {
        startCore();
        GlobalShortcuts *shortcuts = core->shortcuts();
        // Disabling keeps the old keys, stored with a leading minus as the later settings check
        // shows.
        QVERIFY(
            shortcuts->disable(GlobalShortcuts::Window, QKeySequence(QStringLiteral("Alt+Print"))));
        QVERIFY(!shortcuts->hotkey(GlobalShortcuts::Window));
        // An unknown settings key is rejected.
        QVERIFY(!shortcuts->disable(QStringLiteral("Shortcuts/Other"), QKeySequence()));
        stopCore();
        QCOMPARE(QSettings(AppPaths::settingsFile(), QSettings::IniFormat)
                     .value(GlobalShortcuts::Window)
                     .toString(),
                 QStringLiteral("-Alt+Print"));

        startCore();
        // After a restart, the minus-prefixed value still keeps the hotkey unregistered.
        QVERIFY(!core->shortcuts()->hotkey(GlobalShortcuts::Window));
        {
            // Nothing holds Alt+Print now: another client can take it.
            KeyHolder other(server.display(), XK_Print, XCB_MOD_MASK_1);
            // other is released at the end of this block, before set() registers Alt+Print again.
            QVERIFY(other.held);
        }
        QVERIFY(core->shortcuts()->set(GlobalShortcuts::Window,
                                       QKeySequence(QStringLiteral("Alt+Print"))));
        // Setting the key again stores it without the minus.
        QCOMPARE(core->settings()->value(GlobalShortcuts::Window).toString(),
                 QStringLiteral("Alt+Print"));
        press(QStringLiteral("alt+Print"));
        QTRY_COMPARE_WITH_TIMEOUT(rows(), 1, 10000);
    }

    void setRules()
    {
        startCore();
        GlobalShortcuts *shortcuts = core->shortcuts();
        CountingListener listener;
        core->settings()->addListener(&listener);
        // Ctrl+Print is already the full-screen default, so set() succeeds without changing the
        // value and notifies no listener.
        QVERIFY(shortcuts->set(GlobalShortcuts::Fullscreen,
                               QKeySequence(QStringLiteral("Ctrl+Print"))));
        QCOMPARE(listener.calls, 0);
        QVERIFY(
            !shortcuts->set(QStringLiteral("Shortcuts/Other"), QKeySequence(QStringLiteral("F5"))));

        // A key that another program holds: stored, but not registered.
        KeyHolder other(server.display(), XK_F7, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT);
        QVERIFY(other.held);
        // set() returns false because the grab fails, yet the new value is stored and exactly one
        // notification goes out.
        QVERIFY(!shortcuts->set(GlobalShortcuts::Fullscreen,
                                QKeySequence(QStringLiteral("Ctrl+Shift+F7"))));
        QVERIFY(!shortcuts->hotkey(GlobalShortcuts::Fullscreen));
        QCOMPARE(core->settings()->value(GlobalShortcuts::Fullscreen).toString(),
                 QStringLiteral("Ctrl+Shift+F7"));
        QCOMPARE(listener.calls, 1);

        // A keypad digit registers the keypad key.
        QVERIFY(shortcuts->set(GlobalShortcuts::Fullscreen, QKeySequence(Qt::CTRL | Qt::Key_F21)));
        press(QStringLiteral("ctrl+KP_1"));
        QTRY_COMPARE_WITH_TIMEOUT(rows(), 1, 10000);
        // Removed before the local listener is destroyed.
        core->settings()->removeListener(&listener);
    }

    void heldKeyIsReportedByTheProgram()
    {
        // Modifier mask 0 holds plain Print only, so Ctrl+Print and Alt+Print stay free for the
        // program.
        KeyHolder other(server.display(), XK_Print, 0);
        QVERIFY(other.held);
        // Runs the real program as a separate process on this server, with a home of its own.
        ProgramRunner runner(server);
        {
            // The block ends before start(), and QSettings writes the file when it is destroyed,
            // so the program finds these values.
            QSettings ini(runner.home() + QStringLiteral("/vistrelle.ini"), QSettings::IniFormat);
            ini.setValue(QStringLiteral("FirstRun"), false);
            ini.setValue(QStringLiteral("Statistics"), false);
            ini.setValue(QStringLiteral("Update/Enabled"), false); // no real update server
            ini.setValue(QStringLiteral("Provider"), QStringLiteral("none"));
        }
        runner.setKeepOutput(true);
        QProcess *program = runner.start();
        QByteArray output;
        // readAll() returns only output not yet read, so it is accumulated until the message
        // appears or 10 seconds pass.
        QTRY_VERIFY_WITH_TIMEOUT(
            (output += program->readAll()).contains("Global hotkey failed to register: Print"),
            10000);
        // Only the plain Print hotkey may fail; the modified defaults must register.
        QVERIFY(!output.contains("failed to register: Ctrl+Print"));
        QVERIFY(!output.contains("failed to register: Alt+Print"));
    }
};

int main(int argc, char **argv)
{
    XServer::Options options;
    options.tray = false;
    return runOnXServer<TestShortcuts>(argc, argv, options);
}

#include "tst_shortcuts.moc"
