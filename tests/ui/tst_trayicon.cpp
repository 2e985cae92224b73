/*
 * Runs a whole AppCore in-process with a temporary home and drives its TrayIcon by calling its
 * slots and emitting its signals directly. It checks the clipboard, the last balloon's kind and
 * link, the empty-list text, which clicks open a link, and focus-out closing. One core is made in
 * initTestCase and shared by every test, so state such as the last balloon kind and the shortcuts
 * carries from test to test. For example, updateBalloon relies on the kind left by
 * secondUploadWins. finished builds the UploadResult that the upload slots take.
 */
#include "UrlRecorder.h"

#include "app/AppCore.h"
#include "app/AppPaths.h"
#include "app/ISettings.h"
#include "capture/GlobalShortcuts.h"
#include "history/RecentView.h"
#include "pipeline/ServiceThread.h"
#include "ui/TrayIcon.h"
#include "ui/TrayWindow.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace {
// The result carries the given status and at most one image; an empty link leaves the image list
// empty, which the no-image row relies on.
UploadResult finished(const QString &link, int status = 200)
{
    UploadResult result;
    result.status = status;
    if (!link.isEmpty()) {
        UploadImage image;
        image.link = QUrl(link);
        result.images.append(image);
    }
    return result;
}
} // namespace

// Stands in for the browser.
// The tray icon's reactions: clipboard, balloons and the focus filter.
class TestTrayIcon : public QObject
{
    Q_OBJECT

    QTemporaryDir home;
    AppCore *core = nullptr;
    TrayIcon *tray = nullptr;

private Q_SLOTS:
    void initTestCase()
    {
        // Must be set before AppPaths::settingsFile and AppCore are used, so that both the ini and
        // the program's data land in the temporary directory.
        qputenv("VISTRELLE_HOME", home.path().toUtf8());
        QSettings ini(AppPaths::settingsFile(), QSettings::IniFormat);
        ini.setValue(QStringLiteral("FirstRun"), false);
        ini.setValue(QStringLiteral("Statistics"), false);
        ini.setValue(QStringLiteral("Update/Enabled"), false); // no real update server
        ini.setValue(QStringLiteral("Update/Version"), QStringLiteral("0.16.0"));
        // Forces the values to disk before AppCore reads them.
        ini.sync();
        core = new AppCore;
        // Polled, because the core may create its tray icon only after events have run.
        QTRY_VERIFY(core->trayIcon());
        tray = core->trayIcon();
    }
    void cleanupTestCase()
    {
        // The service thread is stopped before the core that owns it is deleted.
        core->stopServiceThread();
        delete core;
    }

    void finishedUploads_data()
    {
        QTest::addColumn<UploadResult>("result");
        QTest::addColumn<bool>("announced");
        // Only a hosted link with status 200 is announced; a file URL, a 500 status or a missing
        // image leave the clipboard and balloon alone.
        QTest::newRow("hosted") << finished(QStringLiteral("https://i.example.test/a.png")) << true;
        QTest::newRow("local file") << finished(QStringLiteral("file:///tmp/a.png")) << false;
        QTest::newRow("failed") << finished(QStringLiteral("https://i.example.test/b.png"), 500)
                                << false;
        QTest::newRow("no image") << finished(QString()) << false;
    }
    void finishedUploads()
    {
        QFETCH(UploadResult, result);
        QFETCH(bool, announced);
        // Known starting state: clipboard text before and a LinkCopied balloon, so an ignored
        // result is seen to change neither.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        tray->onLinkCopied(QUrl(QStringLiteral("https://other.test/")));
        tray->onUploadFinished(result);
        if (announced) {
            // first() is reached only on the announced row, which always has one image.
            QCOMPARE(QGuiApplication::clipboard()->text(), result.images.first().link.toString());
            QCOMPARE(tray->lastMessageKind(), int(TrayIcon::UploadFinished));
            QCOMPARE(tray->lastLink(), result.images.first().link);
        } else {
            QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
            QCOMPARE(tray->lastMessageKind(), int(TrayIcon::LinkCopied));
        }
    }

    void secondUploadWins()
    {
        // The later result replaces both the clipboard text and lastLink.
        tray->onUploadFinished(finished(QStringLiteral("https://i.example.test/1.png")));
        tray->onUploadFinished(finished(QStringLiteral("https://i.example.test/2.png")));
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QStringLiteral("https://i.example.test/2.png"));
        QCOMPARE(tray->lastLink(), QUrl(QStringLiteral("https://i.example.test/2.png")));
    }

    void updateBalloon()
    {
        // With 4 the kind stays at UploadFinished, left by the previous test, so no update balloon
        // was shown; with 5 one is.
        tray->onUpdateDone(4);
        QCOMPARE(tray->lastMessageKind(), int(TrayIcon::UploadFinished));
        tray->onUpdateDone(5);
        QCOMPARE(tray->lastMessageKind(), int(TrayIcon::UpdateReady));
        // A later balloon replaces it, so clicking the old one does nothing.
        tray->onLinkCopied(QUrl(QStringLiteral("https://i.example.test/3.png")));
        QCOMPARE(tray->lastMessageKind(), int(TrayIcon::LinkCopied));
    }

    void emptyListSaysHowToCapture()
    {
        TrayWindow *window = tray->trayWindow();
        RecentView *view = window->recentView();
        // The empty text is only shown while the list has no rows.
        QCOMPARE(view->model()->rowCount(), 0);
        GlobalShortcuts *shortcuts = core->shortcuts();
        shortcuts->set(GlobalShortcuts::Rectangle, QKeySequence(QStringLiteral("Shift+F9")));
        // The disabled window shortcut gets no line of its own in the expected text below; the
        // Rectangle line shows the new key.
        shortcuts->disable(GlobalShortcuts::Window, QKeySequence(QStringLiteral("Alt+Print")));
        // Placed far off the screen so the cursor cannot affect it.
        window->move(-5000, -5000);
        window->show();
        QCOMPARE(view->emptyText().split(QLatin1Char('\n')),
                 QStringList({"Nothing uploaded yet.",
                              // Offscreen no hotkey can be registered.
                              "Shift+F9: capture a region (not available)",
                              "Ctrl+Print: capture the full screen (not available)",
                              "Or click the tray icon, or use the buttons below."}));
        // The text is painted in the list.
        const QImage withText = view->viewport()->grab().toImage();
        // Grabs the viewport without the text and compares it with the earlier grab to prove the
        // text is drawn, then restores it.
        const QString text = view->emptyText();
        view->setEmptyText(QString());
        const QImage blank = view->viewport()->grab().toImage();
        QVERIFY(withText != blank);
        view->setEmptyText(text);
        window->close();
        // The core is shared, so the shortcuts are put back for later tests.
        shortcuts->set(GlobalShortcuts::Rectangle, QKeySequence(QStringLiteral("Print")));
        shortcuts->set(GlobalShortcuts::Window, QKeySequence(QStringLiteral("Alt+Print")));
    }

    // A click on the icon while a balloon is up comes with a balloon click in the same
    // turn, before it on X11; only a click on the balloon itself opens the link.
    void balloonClickOpensLinkIconClickDoesNot_data()
    {
        // A comma list: balloon emits messageClicked, icon emits activated with Context, and any
        // other word, such as turn, runs pending events in between.
        QTest::addColumn<QString>("clicks");
        QTest::addColumn<bool>("opened");
        QTest::newRow("balloon") << "balloon" << true;
        QTest::newRow("icon, reported as balloon then icon") << "balloon,icon" << false;
        QTest::newRow("icon, reported as icon then balloon") << "icon,balloon" << false;
        QTest::newRow("icon, then balloon later") << "icon,turn,balloon" << true;
    }
    void balloonClickOpensLinkIconClickDoesNot()
    {
        QFETCH(QString, clicks);
        QFETCH(bool, opened);
        UrlRecorder browser;
        // Routes https opens to the recorder's open slot, so nothing reaches a real browser.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &browser, "open");
        const QUrl link(QStringLiteral("https://i.example.test/balloon.png"));
        tray->onUploadFinished(finished(link.toString()));
        TrayWindow *window = tray->trayWindow();
        window->move(-5000, -5000);
        for (const QString &click : clicks.split(QLatin1Char(','))) {
            if (click == QLatin1String("balloon"))
                Q_EMIT tray->messageClicked();
            else if (click == QLatin1String("icon"))
                Q_EMIT tray->activated(QSystemTrayIcon::Context);
            else
                QCoreApplication::processEvents();
        }
        // Lets any handling that was deferred to the event loop run before the check.
        QCoreApplication::processEvents();
        // Removed before the comparison, which returns early on failure and would otherwise leave
        // the handler set.
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        window->close();
        QCOMPARE(browser.opened, opened ? QList<QUrl>{link} : QList<QUrl>{});
    }

    void focusLossClosesUnlessPinned()
    {
        TrayWindow *window = tray->trayWindow();
        window->move(-5000, -5000); // away from the cursor
        window->show();
        QFocusEvent focusOut(QEvent::FocusOut);
        // Pinned, the window stays visible on focus-out; unpinned, the same event hides it.
        window->setPin(true);
        QCoreApplication::sendEvent(window, &focusOut);
        QVERIFY(window->isVisible());
        window->setPin(false);
        QCoreApplication::sendEvent(window, &focusOut);
        QVERIFY(!window->isVisible());
    }
};

QTEST_MAIN(TestTrayIcon)
#include "tst_trayicon.moc"
