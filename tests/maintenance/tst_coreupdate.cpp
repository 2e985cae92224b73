#include "OtherVersions.h"
#include "XTestMain.h"
#include "app/App.h"
#include "app/AppCore.h"
#include "app/AppPaths.h"
#include "app/ISettings.h"
#include "app/Version.h"
#include "capture/GlobalShortcuts.h"
#include "maintenance/AutoUpdate.h"
#include "ui/TrayIcon.h"

#include <QDir>
#include <QPointer>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

// A click on the "update ready" balloon, in the application object itself: the core stops
// and the installer starts; without an installer the core is built again in this process
// and works as the first one did.
class TestCoreUpdate : public QObject
{
    Q_OBJECT

    XServer &server;
    App &app;
    QTemporaryDir home;

    int historyRows() const
    {
        QSqlQuery query(QSqlDatabase::database(QStringLiteral("history"), false));
        query.exec(QStringLiteral("SELECT COUNT(*) FROM uploads"));
        return query.next() ? query.value(0).toInt() : -1;
    }
    void pressHotkey() const
    {
        // Ctrl+Print: the full screen, straight into the history.
        server.run(QStringLiteral("xdotool"),
                   {QStringLiteral("key"), QStringLiteral("ctrl+Print")});
    }
    void writeSettings(const QVariantMap &values) const
    {
        QSettings ini(AppPaths::settingsFile(), QSettings::IniFormat);
        ini.clear();
        ini.setValue(QStringLiteral("FirstRun"), false);
        ini.setValue(QStringLiteral("Update/Enabled"), false); // no real update server
        ini.setValue(QStringLiteral("Provider"), QStringLiteral("none"));
        ini.setValue(QStringLiteral("Editor"), false);
        ini.setValue(QStringLiteral("SaveCopyIn"), home.filePath(QStringLiteral("shots")));
        for (auto it = values.begin(); it != values.end(); ++it)
            ini.setValue(it.key(), it.value());
    }
    // The balloon of a verified download, then the user's click on it.
    void clickUpdateBalloon(AppCore *core) const
    {
        QTRY_VERIFY_WITH_TIMEOUT(core->trayIcon() && core->autoUpdate(), 20000);
        emit core->autoUpdate()->done(AutoUpdate::Ready);
        QCOMPARE(core->trayIcon()->lastMessageKind(), int(TrayIcon::UpdateReady));
        core->trayIcon()->onMessageClicked();
    }

public:
    TestCoreUpdate(XServer &server, App &app) : server(server), app(app)
    {
        qputenv("VISTRELLE_HOME", home.path().toUtf8());
    }

private Q_SLOTS:
    void cleanup() { app.stopCore(); }

    void rebuiltCoreStillCaptures()
    {
        writeSettings({{"Update/Ready", true}, {"Update/Version", newerVersion().toString()}});
        app.startCore();
        QPointer<AppCore> first = app.currentCore();
        QTRY_VERIFY_WITH_TIMEOUT(first->shortcuts() && historyRows() == 0, 20000);
        pressHotkey();
        QTRY_COMPARE_WITH_TIMEOUT(historyRows(), 1, 20000);

        clickUpdateBalloon(first);
        // No installer downloaded: the old core is gone and a new one runs.
        QTRY_VERIFY_WITH_TIMEOUT(first.isNull() && app.currentCore(), 20000);
        AppCore *second = app.currentCore();
        QTRY_VERIFY_WITH_TIMEOUT(second->trayIcon() != nullptr, 20000);
        QCOMPARE(second->settings()->value(QStringLiteral("Update/Ready")).toBool(), false);

        // The hotkey was grabbed again and the history reopened.
        QCOMPARE(historyRows(), 1);
        pressHotkey();
        QTRY_COMPARE_WITH_TIMEOUT(historyRows(), 2, 20000);
    }

    void readyInstallerStartsInsteadOfCore()
    {
        writeSettings({{"Update/Ready", true}, {"Update/Version", newerVersion().toString()}});
        QDir().mkpath(home.filePath(QStringLiteral("update")));
        QFile installer(AppPaths::installerPath(newerVersion()));
        QVERIFY(installer.open(QIODevice::WriteOnly));
        installer.write("#!/bin/sh\necho \"$@\" > \"$VISTRELLE_HOME/installed\"\n");
        installer.close();
        QFile::remove(home.filePath(QStringLiteral("installed")));

        app.startCore();
        QPointer<AppCore> core = app.currentCore();
        clickUpdateBalloon(core);
        QFile record(home.filePath(QStringLiteral("installed")));
        QTRY_VERIFY_WITH_TIMEOUT(record.size() > 0, 20000);
        QVERIFY(record.open(QIODevice::ReadOnly));
        QCOMPARE(record.readAll(), QByteArray("-update\n"));
        QVERIFY(core.isNull());
        QCOMPARE(app.currentCore(), nullptr);
    }
};

int main(int argc, char **argv)
{
    XServer server;
    if (!server.isReady()) {
        qCritical("%s", qPrintable(server.error()));
        return 1;
    }
    enterXSession(server);
    App app(argc, argv);
    TestCoreUpdate test(server, app);
    return QTest::qExec(&test, argc, argv);
}
#include "tst_coreupdate.moc"
