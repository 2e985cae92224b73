/*
 * Runs the portal capture, hotkey, autostart and notification code against FakePortalService. That
 * service is a private dbus-daemon with a scripted portal, whose behaviour is set through FAKE_*
 * variables and whose requests are read back from its log. initTestCase starts the bus, points
 * DBUS_SESSION_BUS_ADDRESS at it, installs a PortalPlatform and saves the two-coloured desktop the
 * fake serves. Each case restarts the portal with its own variables, or stops it to have no portal
 * at all. It then drives PortalCapture, Grabber, PortalHotkeys, the settings pages or TrayIcon,
 * and checks both what the user sees and what was logged.
 */
#include "FakePlatform.h"
#include "FakePortalService.h"
#include "UrlRecorder.h"

#include "app/AppCore.h"
#include "app/AppPaths.h"
#include "app/ImageItem.h"
#include "capture/GlobalShortcuts.h"
#include "capture/Grabber.h"
#include "capture/RegionGrab.h"
#include "pipeline/UploadResult.h"
#include "platform/GlobalHotkey.h"
#include "platform/portal/PortalAutostart.h"
#include "platform/portal/PortalCapture.h"
#include "platform/portal/PortalHotkeys.h"
#include "platform/portal/PortalPlatform.h"
#include "ui/HotkeysPage.h"
#include "ui/SettingsPage.h"
#include "ui/TrayIcon.h"

#include <QApplication>
#include <QCheckBox>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDesktopServices>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// Captures through a fake desktop portal on a private session bus.
class TestPortal : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    // Built from dir.path(), so dir must be declared before it, since members are initialised in
    // declaration order.
    FakePortalService fake{dir.path()};
    // The desktop the fake serves: dark blue on the left half, (200, 120, 20) on the right.
    QImage picture;
    // The default platform; cases that install another one restore this one with a scope guard.
    PortalPlatform wayland;

    QString path(const QString &name) const { return dir.filePath(name); }
    QDBusConnection connection() { return fake.connection(); }
    QStringList requests(const QString &kind = QString()) const { return fake.requests(kind); }
    // A QVERIFY failure inside a void helper returns only from the helper, not from the calling
    // case.
    void activate(const QString &id) { QVERIFY(fake.activate(id)); }

    // A fresh portal and an empty log; `extra` sets more of the fake's variables.
    bool startPortal(int response, const QMap<QString, QString> &extra = {})
    {
        // FAKE_PORTAL_RESPONSE sets the screenshot reply, where the rows use 0 as granted, 1 as
        // denied and 2 as failed.
        QMap<QString, QString> env{{"FAKE_PORTAL_RESPONSE", QString::number(response)},
                                   {"FAKE_PORTAL_IMAGE", path("desktop.png")}};
        // Keys given in extra override the two defaults.
        env.insert(extra);
        return fake.start(env);
    }

    // A core that opens no first-run page and reaches no statistics or update server.
    static std::unique_ptr<AppCore> quietCore()
    {
        {
            // The inner braces destroy the QSettings, which writes its values before AppCore reads
            // the file.
            QSettings ini(AppPaths::settingsFile(), QSettings::IniFormat);
            ini.setValue(QStringLiteral("FirstRun"), false);
            ini.setValue(QStringLiteral("Statistics"), false);
            ini.setValue(QStringLiteral("Update/Enabled"), false);
        }
        return std::make_unique<AppCore>();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        qputenv("VISTRELLE_HOME", dir.path().toUtf8());
        // The bus must be running before DBUS_SESSION_BUS_ADDRESS can name it.
        QVERIFY(fake.startBus());
        // The platform's own services talk to the session bus: this one.
        qputenv("DBUS_SESSION_BUS_ADDRESS", fake.address().toUtf8());
        // A Wayland session's grabber: no window bounds.
        Platform::setInstance(&wayland);

        // The fake desktop: one screen's size, a colour per half so that cropping shows.
        const QRect screen = QApplication::primaryScreen()->geometry();
        // Sized to the primary screen, so a whole-screen grab can compare equal to it.
        picture = QImage(screen.size(), QImage::Format_RGB32);
        picture.fill(Qt::darkBlue);
        // Every column from width / 2 onwards is painted (200, 120, 20).
        for (int y = 0; y < picture.height(); ++y)
            for (int x = picture.width() / 2; x < picture.width(); ++x)
                picture.setPixel(x, y, qRgb(200, 120, 20));
        QVERIFY(picture.save(path("desktop.png")));
    }
    void cleanupTestCase() { Platform::setInstance(nullptr); }

    void screenshotGivesThePortalsPixels()
    {
        QVERIFY(startPortal(0));
        PortalCapture capture(connection());
        const QRect screen = QApplication::primaryScreen()->geometry();
        // A whole-screen grab must equal the saved desktop pixel for pixel.
        const QPixmap whole = capture.grab(0, screen, 1, true);
        QVERIFY2(!whole.isNull(), qPrintable(capture.errorString()));
        QCOMPARE(whole.toImage().convertToFormat(QImage::Format_RGB32), picture);
        // A part of the desktop is cut from the portal's picture.
        const QRect part(screen.width() / 2 - 10, 5, 20, 8);
        const QImage cut = capture.grab(0, part, 1, true).toImage();
        QCOMPARE(cut.size(), part.size());
        QCOMPARE(cut.pixelColor(0, 0), QColor(Qt::darkBlue));
        QCOMPARE(cut.pixelColor(19, 7), QColor(200, 120, 20));
        // Non-interactive requests, each with its own token; the portal's files are gone.
        const QStringList sent = requests();
        // Two grabs make exactly two requests.
        QCOMPARE(sent.size(), 2);
        QVERIFY(sent[0].startsWith("screenshot interactive=False token="));
        // Each request has its own token, so the two lines differ.
        QVERIFY(sent[0] != sent[1]);
        // The portal hands its pictures over as files in portal/, and none may remain after the
        // grabs.
        QCOMPARE(QDir(path("portal")).entryList(QDir::Files), QStringList());
    }

    void refusalsAreWordsNotPictures_data()
    {
        // A response of -1 means no portal runs at all.
        QTest::addColumn<int>("response");
        QTest::addColumn<QString>("words");
        QTest::newRow("denied") << 1 << "did not allow";
        QTest::newRow("failed") << 2 << "failed";
        QTest::newRow("no portal") << -1 << "no screenshot service";
    }
    void refusalsAreWordsNotPictures()
    {
        QFETCH(int, response);
        QFETCH(QString, words);
        if (response >= 0) {
            QVERIFY(startPortal(response));
        } else {
            // With the portal stopped, no screenshot service answers on the bus.
            fake.stop();
            QFile::remove(path("requests.log"));
        }
        // The grabber of a Wayland session: the portal only, no toolkit grab to fall to.
        Grabber grabber({new PortalCapture(connection())});
        QSignalSpy ready(&grabber, &Grabber::ready);
        QSignalSpy failed(&grabber, &Grabber::failed);
        grabber.grabFullScreen();
        // emitReady() delivers the grab's outcome; after a refusal, failed fires instead of ready.
        grabber.emitReady();
        grabber.grabForegroundWindow();
        grabber.emitReady();
        // The region overlay does not open on a picture the desktop never gave.
        grabber.showRegionGrab();
        // Lets any queued showing of the overlay happen before the top-level widgets are examined.
        QCoreApplication::processEvents();
        for (QWidget *widget : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<RegionGrab *>(widget));
        QCOMPARE(ready.size(), 0);
        // One failure each for full screen, window and region, each with the row's words.
        QCOMPARE(failed.size(), 3);
        for (const QList<QVariant> &message : std::as_const(failed))
            QVERIFY2(message.first().toString().contains(words),
                     qPrintable(message.first().toString()));
        // The window was to be picked in the desktop's dialog; a refused pick is not
        // followed by a whole-desktop capture.
        QStringList kinds;
        // Keeping only what comes before " token=" makes lines with different tokens comparable.
        for (const QString &line : requests())
            kinds.append(line.section(" token=", 0, 0));
        // The window grab was asked for interactively and the region non-interactively, with no
        // whole-desktop request after the refused pick.
        if (response >= 0)
            QCOMPARE(kinds,
                     (QStringList{"screenshot interactive=False", "screenshot interactive=True",
                                  "screenshot interactive=False"}));
    }

    // Where the portal offers it, the user picks the window in the desktop's dialog and the
    // picture is what the desktop gave; older portals give the whole desktop.
    void windowCaptureIsPickedWhereOffered_data()
    {
        // version goes into FAKE_PORTAL_SCREENSHOT_VERSION, and only version 2 is expected to let
        // the user pick a window.
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("picked");
        QTest::newRow("version 2") << "2" << true;
        QTest::newRow("version 1") << "1" << false;
        QTest::newRow("no version") << "" << false;
    }
    void windowCaptureIsPickedWhereOffered()
    {
        QFETCH(QString, version);
        QFETCH(bool, picked);
        // A 37x23 solid image that the fake hands back when a window is picked.
        QImage window(37, 23, QImage::Format_RGB32);
        window.fill(qRgb(10, 160, 90));
        QVERIFY(window.save(path("window.png")));
        QVERIFY(startPortal(0, {{"FAKE_PORTAL_SCREENSHOT_VERSION", version},
                                {"FAKE_PORTAL_PICKED_IMAGE", path("window.png")}}));
        Grabber grabber({new PortalCapture(connection())});
        // Mode 2 is the foreground-window mode, as in the platform test.
        grabber.setMode(2);
        QSignalSpy ready(&grabber, &Grabber::ready);
        grabber.grabForegroundWindow();
        grabber.emitReady();
        QCOMPARE(ready.size(), 1);
        const QImage image = ImageItem::cast(ready.first().first().value<UploadItemPtr>())
                                 ->image.convertToFormat(QImage::Format_RGB32);
        // With version 2 the picked window comes back; otherwise the whole desktop, uncropped,
        // since this platform gives no window bounds.
        QCOMPARE(image, picked ? window : picture);
        QCOMPARE(requests().size(), 1);
        // Only a pick is interactive, so that flag in the single request matches picked.
        QCOMPARE(requests().first().startsWith("screenshot interactive=True "), picked);
    }

    // A sandboxed program asks the desktop's background portal; the page shows what the
    // desktop granted, or its refusal in words.
    void sandboxedAutostartAsksTheDesktop_data()
    {
        QTest::addColumn<int>("response");
        QTest::addColumn<QString>("autostart"); // FAKE_PORTAL_BACKGROUND_AUTOSTART
        QTest::addColumn<QString>("words");     // empty: granted
        // autostart false models a desktop that grants running but not starting at login, which
        // the page reports as not allowed.
        QTest::newRow("granted") << 0 << "true"
                                 << "";
        QTest::newRow("denied") << 1 << "true"
                                << "did not allow";
        QTest::newRow("running allowed, starting not") << 0 << "false"
                                                       << "did not allow";
        QTest::newRow("failed") << 2 << "true"
                                << "could not change";
        QTest::newRow("no portal") << -1 << "true"
                                   << "no background service";
    }
    void sandboxedAutostartAsksTheDesktop()
    {
        QFETCH(int, response);
        QFETCH(QString, autostart);
        QFETCH(QString, words);
        if (response >= 0) {
            // The screenshot reply stays 0; only the background portal's reply changes between
            // rows.
            QVERIFY(startPortal(0, {{"FAKE_PORTAL_BACKGROUND_RESPONSE", QString::number(response)},
                                    {"FAKE_PORTAL_BACKGROUND_AUTOSTART", autostart}}));
        } else {
            fake.stop();
            QFile::remove(path("requests.log"));
        }
        // PortalAutostart keeps its state in autostart.ini, so removing it makes each row start
        // with the box unchecked.
        QFile::remove(path("autostart.ini"));
        // A FakePlatform whose autostart goes through the background portal on the private bus.
        struct Sandboxed : FakePlatform
        {
            TestPortal *test;
            IAutostart *createAutostart() override
            {
                return new PortalAutostart(test->path("autostart.ini"), test->connection());
            }
        } sandboxed;
        sandboxed.test = this;
        Platform::setInstance(&sandboxed);
        // Puts the Wayland platform back on every way out of the case, failed checks included.
        const auto restore = qScopeGuard([this] { Platform::setInstance(&wayland); });
        std::unique_ptr<AppCore> core = quietCore();
        // Declared after core, so it runs before core is destroyed and the service thread stops
        // first.
        const auto stop = qScopeGuard([&core] { core->stopServiceThread(); });

        std::unique_ptr<SettingsPage> page(new SettingsPage(core.get()));
        page->show();
        auto *box = page->findChild<QCheckBox *>();
        auto *error = page->findChild<QLabel *>(QStringLiteral("errorLabel"));
        QVERIFY(!box->isChecked());
        box->click();
        // The box stays checked only when the desktop granted; otherwise the label shows the
        // refusal.
        QCOMPARE(box->isChecked(), words.isEmpty());
        QCOMPARE(error->isVisible(), !words.isEmpty());
        QVERIFY2(error->text().contains(words), qPrintable(error->text()));

        // "background " is 11 characters, so mid(11) leaves the JSON body of each logged
        // background request.
        const auto background = [this] {
            QList<QJsonObject> sent;
            for (const QString &line : requests())
                if (line.startsWith("background "))
                    sent.append(QJsonDocument::fromJson(line.mid(11).toUtf8()).object());
            return sent;
        };
        // With no portal nothing was logged, so the request checks end here.
        if (response < 0)
            return;
        QCOMPARE(background().size(), 1);
        const QJsonObject asked = background().first();
        QCOMPARE(asked["autostart"].toBool(), true);
        // The command line asked for is this program's own path.
        QCOMPARE(asked["commandline"].toArray(),
                 QJsonArray{QCoreApplication::applicationFilePath()});
        QVERIFY(!asked["reason"].toString().isEmpty());
        // Only the granted row goes on to reopen the page.
        if (!words.isEmpty())
            return;
        // What was granted shows the next time, and switching it off asks the desktop too.
        page.reset(new SettingsPage(core.get()));
        box = page->findChild<QCheckBox *>();
        QVERIFY(box->isChecked());
        box->click();
        QVERIFY(!box->isChecked());
        // Switching off makes a second background request with autostart false.
        QCOMPARE(background().size(), 2);
        QCOMPARE(background().last()["autostart"].toBool(), false);
        page.reset(new SettingsPage(core.get()));
        QVERIFY(!page->findChild<QCheckBox *>()->isChecked());
    }

    // PortalPlatform reports that toolkit grabs do not work, offers no window bounds and creates a
    // PortalCapture.
    void waylandSessionUsesThePortals()
    {
        PortalPlatform platform;
        QVERIFY(!platform.toolkitCaptureWorks());
        QVERIFY(!platform.windowBounds());
        std::unique_ptr<ICapture> capture(platform.createCapture());
        QVERIFY(dynamic_cast<PortalCapture *>(capture.get()));
    }

    // Setting three shortcuts makes one binding that holds all three, and settled fires once it is
    // done.
    void hotkeysBindAsOneSetAndFire()
    {
        QVERIFY(startPortal(0));
        QVERIFY(PortalHotkeys::isOffered(connection()));
        PortalHotkeys keys(connection());
        QSignalSpy settled(&keys, &PortalHotkeys::settled);
        IHotkeys *system = &keys;
        GlobalHotkey rectangle(system), fullscreen(system), window(system);
        rectangle.setDescription("rectangle", "Capture rectangle");
        fullscreen.setDescription("fullscreen", "Capture fullscreen");
        window.setDescription("window", "Capture active window");
        QSignalSpy firedWindow(&window, &GlobalHotkey::activated);
        QSignalSpy firedRectangle(&rectangle, &GlobalHotkey::activated);
        QVERIFY(rectangle.setShortcut(QKeySequence("Print")));
        QVERIFY(fullscreen.setShortcut(QKeySequence("Ctrl+Print")));
        QVERIFY(window.setShortcut(QKeySequence("Alt+Print")));
        QTRY_COMPARE_WITH_TIMEOUT(settled.size(), 1, 20000);
        // The stored keys go as preferred triggers, in one binding.
        QStringList binds = requests("bind");
        QCOMPARE(binds.size(), 1);
        // The second word of a bind line is its session, which later binds must not reuse.
        const QString firstSession = binds[0].section(' ', 1, 1);
        // Triggers follow the portal's spelling: modifiers in upper case, then the key name.
        QCOMPARE(binds[0].section(' ', 2),
                 "rectangle=Print fullscreen=CTRL+Print window=ALT+Print");

        // Pressing "window" fires that hotkey's activated and no other.
        activate("window");
        QTRY_COMPARE_WITH_TIMEOUT(firedWindow.size(), 1, 20000);
        QCOMPARE(firedRectangle.size(), 0);

        // A changed key is bound with the others in a new session, which replaces the old.
        QVERIFY(rectangle.setShortcut(QKeySequence("Shift+F9")));
        QTRY_COMPARE_WITH_TIMEOUT(settled.size(), 2, 20000);
        binds = requests("bind");
        QCOMPARE(binds.size(), 2);
        QVERIFY(binds[1].section(' ', 1, 1) != firstSession);
        // The changed rectangle key comes last in the new binding.
        QCOMPARE(binds[1].section(' ', 2),
                 "fullscreen=CTRL+Print window=ALT+Print rectangle=SHIFT+F9");
        // The old session is closed once the new one has replaced it.
        QTRY_COMPARE_WITH_TIMEOUT(requests("close"), QStringList{"close " + firstSession}, 20000);
        activate("rectangle");
        QTRY_COMPARE_WITH_TIMEOUT(firedRectangle.size(), 1, 20000);
        QCOMPARE(firedWindow.size(), 1);
    }

    void triggerNames_data()
    {
        // trigger() turns one key combination into the portal's trigger text; an empty string
        // means the key has no name there.
        QTest::addColumn<QKeySequence>("keys");
        QTest::addColumn<QString>("trigger");
        QTest::newRow("letter") << QKeySequence("Ctrl+Shift+A") << "CTRL+SHIFT+a";
        // Meta becomes LOGO, and modifiers come in a fixed order: CTRL before SHIFT, ALT before
        // LOGO.
        QTest::newRow("logo") << QKeySequence("Meta+Alt+3") << "ALT+LOGO+3";
        QTest::newRow("page") << QKeySequence("PgDown") << "Page_Down";
        QTest::newRow("unnamed") << QKeySequence(Qt::Key_Launch0) << "";
    }
    void triggerNames()
    {
        QFETCH(QKeySequence, keys);
        QTEST(PortalHotkeys::trigger(keys[0]), "trigger");
    }

    // What the user reads when the desktop turns the hotkeys down or has no portal for them:
    // a balloon, and the settings page.
    void refusedOrMissingHotkeysAreSaid_data()
    {
        // knob is the fake's variable and value its setting; the value none leaves no shortcut
        // portal at all.
        QTest::addColumn<QString>("knob");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("words");
        // A denied binding lists all three keys in the order Ctrl+Print, Print, Alt+Print.
        QTest::newRow("denied") << "FAKE_SHORTCUTS_RESPONSE"
                                << "1"
                                << "These hotkeys could not be registered: Ctrl+Print, Print, "
                                   "Alt+Print. The desktop did not allow them.";
        QTest::newRow("one left out")
            << "FAKE_SHORTCUTS_REFUSE"
            << "window"
            << "These hotkeys could not be registered: Alt+Print. The desktop did not bind them.";
        QTest::newRow("no portal") << "FAKE_SHORTCUTS"
                                   << "none"
                                   << "This desktop lets no program register global hotkeys. To "
                                      "capture with a key, bind it in the desktop's keyboard "
                                      "settings to one of the commands \"vistrelle capture "
                                      "region\", \"vistrelle capture full\" or \"vistrelle "
                                      "capture window\".";
    }
    void refusedOrMissingHotkeysAreSaid()
    {
        QFETCH(QString, knob);
        QFETCH(QString, value);
        QFETCH(QString, words);
        // Only the value none takes the portal away; the other rows still offer hotkeys.
        const bool offered = value != "none";
        QVERIFY(startPortal(0, {{knob, value}}));
        PortalPlatform platform; // on the session bus, the private one
        Platform::setInstance(&platform);
        const auto restore = qScopeGuard([this] { Platform::setInstance(&wayland); });
        // Starting without settings means the notice has not been shown yet; the end of the case
        // relies on it being remembered.
        QFile::remove(AppPaths::settingsFile());
        std::unique_ptr<AppCore> core = quietCore();
        const auto stop = qScopeGuard([&core] { core->stopServiceThread(); });
        // hotkeys() is set exactly when the shortcut portal is offered.
        QCOMPARE(bool(platform.hotkeys()), offered);
        QTRY_VERIFY_WITH_TIMEOUT(core->trayIcon(), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(core->trayIcon()->lastMessage(), words, 20000);
        QCOMPARE(core->trayIcon()->lastMessageKind(), int(TrayIcon::Problem));

        HotkeysPage page(core.get());
        page.show();
        auto *hint = page.findChild<QLabel *>("desktopHint");
        // The desktop hint shows only when no portal is offered, and then repeats the balloon's
        // words.
        QCOMPARE(hint->isVisible(), !offered);
        // When a portal is offered, the hint's text is not checked.
        QCOMPARE(hint->text(), offered ? hint->text() : words);
        const auto errors = page.findChildren<QLabel *>("errorLabel");
        QCOMPARE(errors.size(), 3);
        // Rectangle, full screen, window: the window's keys were refused in every case.
        QCOMPARE(errors[2]->isVisible(), offered);
        if (offered)
            QVERIFY2(
                errors[2]->text().startsWith("The desktop refused these keys: The desktop did"),
                qPrintable(errors[2]->text()));
        // With no portal, every hotkey box on the page is disabled.
        for (QCheckBox *box : page.findChildren<QCheckBox *>())
            QCOMPARE(box->isEnabled(), offered);
        if (offered)
            return;

        // Said once: the desktop's own settings are where it changes.
        page.close();
        core->stopServiceThread();
        core.reset();
        // A second core on the same settings file says nothing, because the missing-portal notice
        // is shown only once.
        core.reset(new AppCore);
        QTRY_VERIFY_WITH_TIMEOUT(core->trayIcon(), 20000);
        QCOMPARE(core->trayIcon()->lastMessage(), QString());
    }

    // Where no notification area holds the icon, the desktop shows the balloons.
    void balloonsWithoutATrayAreDesktopNotices_data()
    {
        QTest::addColumn<bool>("service");
        QTest::newRow("desktop notices") << true;
        QTest::newRow("no notification service either") << false;
    }
    void balloonsWithoutATrayAreDesktopNotices()
    {
        QFETCH(bool, service);
        // The case needs a session with no tray, so that balloons turn into desktop notices.
        QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
        QVERIFY(startPortal(0, {{"FAKE_NOTIFICATIONS", service ? "yes" : "none"}}));
        QDBusConnectionInterface *bus = connection().interface();
        // Waits until the fake has taken the notifications name, or has left it free.
        QTRY_COMPARE(bus->isServiceRegistered("org.freedesktop.Notifications").value(), service);
        QFile::remove(AppPaths::settingsFile());
        std::unique_ptr<AppCore> core = quietCore();
        const auto stop = qScopeGuard([&core] { core->stopServiceThread(); });
        QTRY_VERIFY_WITH_TIMEOUT(core->trayIcon(), 20000);
        TrayIcon *tray = core->trayIcon();

        tray->showProblem("Vistrelle - Upload failed", "The host is down");
        QCOMPARE(tray->lastMessage(), QString("The host is down"));
        if (!service) {
            // With no notification service, nothing was sent.
            QVERIFY(requests("notify").isEmpty());
            return;
        }
        // Notice 1, urgency 2 for a problem, a 30 s timeout and a default action.
        QTRY_COMPARE(requests("notify"),
                     QStringList{"notify 1 urgency=2 timeout=30000 actions=default, "
                                 "Vistrelle - Upload failed | The host is down"});

        // A link's notice takes the place of the last one, and a click on it opens the link.
        UrlRecorder browser;
        // Sends https links to the recorder instead of a browser.
        QDesktopServices::setUrlHandler("https", &browser, "open");
        const auto unhandle = qScopeGuard([] { QDesktopServices::unsetUrlHandler("https"); });
        UploadResult result;
        result.status = 200;
        UploadImage image;
        image.link = QUrl("https://i.example.test/n1.png");
        result.images.append(image);
        // An upload with one image link reuses notice id 1, now with urgency 1.
        tray->onUploadFinished(result);
        QTRY_COMPARE(requests("notify").size(), 2);
        QVERIFY2(requests("notify").last().startsWith("notify 1 urgency=1 timeout=30000 "),
                 qPrintable(requests("notify").last()));
        QVERIFY(fake.clickNotification(1));
        QTRY_COMPARE(browser.opened, QList<QUrl>{image.link});

        // Taken down before a capture, as a balloon is.
        tray->onUploadFinished(result);
        // hideMessage() closes the third notice and reports true; a second call finds nothing to
        // hide.
        QTRY_COMPARE(requests("notify").size(), 3);
        QVERIFY(tray->hideMessage());
        QTRY_COMPARE(requests("closed"), QStringList{"closed 1"});
        QVERIFY(!tray->hideMessage());
    }
};

QTEST_MAIN(TestPortal)
#include "tst_portal.moc"
