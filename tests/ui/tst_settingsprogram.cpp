/*
 * Drives the real program on an X server through xdotool and checks that a new full-screen hotkey
 * set in the settings dialog takes effect. The ini is written before the program starts. The tray
 * icon's right-click opens the tray window, and its menu button and keyboard reach the Settings
 * and Edit Hotkey dialogs. After each step the test waits for the window that should follow. It
 * then checks the new key in the ini, waits for one row in history.db's uploads table after
 * pressing it, and confirms that Ctrl+Print can be grabbed by another client.
 */
#include "KeyHolder.h"
#include "ProgramRunner.h"
#include "XTestMain.h"

#include <QRect>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include <X11/keysym.h>

// The real program: the full-screen hotkey is changed in the settings dialog, reached from
// the tray window's menu with mouse and keyboard, and the new key captures.
class TestSettingsProgram : public QObject
{
    Q_OBJECT

    XServer &server;

    // Returns the tool's raw output; callers that only send input ignore it.
    QByteArray xdotool(const QStringList &arguments) const
    {
        return server.run(QStringLiteral("xdotool"), arguments);
    }
    // The visible window of the program with the given title, 0 when there is none.
    quint32 window(const QString &title) const
    {
        // The title is passed to --name as a pattern, which is why callers anchor it with ^ and $
        // so that longer titles do not match.
        const QByteArray ids = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                        QStringLiteral("--name"), title});
        // Only the first listed id counts; when nothing matches, the output's first piece is empty
        // and the result is 0, which the waits poll for.
        const QByteArray first = ids.split('\n').first().trimmed();
        return first.isEmpty() ? 0 : first.toUInt();
    }
    QList<QPair<quint32, QRect>> visibleWindows() const
    {
        return server.windowsOfClass(QStringLiteral("vistrelle"), true);
    }
    // The tray window: the program's large visible window.
    QPair<quint32, QRect> trayWindow() const
    {
        // The 200 by 200 floor tells the tray window apart from the class's smaller visible
        // windows; with none that large, the default pair with id 0 comes back.
        for (const QPair<quint32, QRect> &window : visibleWindows())
            if (window.second.width() >= 200 && window.second.height() >= 200)
                return window;
        return {};
    }
    void keys(const QStringList &names) const
    {
        // The 100 ms delay between keys gives each key time to be handled before the next is sent.
        xdotool(
            QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("100")} +
            names);
    }
    int rows(const QString &home) const
    {
        // -1 stays when the database cannot be opened or the query fails, so it never equals an
        // expected row count.
        int count = -1;
        {
            // The connection and query live in this block so both are gone before removeDatabase
            // runs below.
            QSqlDatabase db =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
            db.setDatabaseName(home + QStringLiteral("/history.db"));
            QSqlQuery q(db);
            if (db.open() && q.exec(QStringLiteral("SELECT count(*) FROM uploads")) && q.next())
                count = q.value(0).toInt();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("check"));
        return count;
    }

public:
    explicit TestSettingsProgram(XServer &server) : server(server) {}

private Q_SLOTS:
    void newFullscreenHotkeyCaptures()
    {
        ProgramRunner runner(server);
        // Written before start() so the program reads these values at launch.
        const QString ini = runner.home() + QStringLiteral("/vistrelle.ini");
        {
            // The inner block destroys the QSettings, writing the file before the program is
            // started.
            QSettings settings(ini, QSettings::IniFormat);
            settings.setValue(QStringLiteral("Provider"), QStringLiteral("none"));
            settings.setValue(QStringLiteral("Editor"), false);
            settings.setValue(QStringLiteral("SaveCopyIn"),
                              runner.home() + QStringLiteral("/shots"));
        }
        runner.setEnv(QStringLiteral("XDG_CONFIG_HOME"), runner.home() + QStringLiteral("/config"));
        runner.start();
        const auto trayIcon = [&] { return server.trayIconOf(QStringLiteral("vistrelle")); };
        // Polls for up to 15 s until the program has docked its icon in the tray.
        QTRY_VERIFY_WITH_TIMEOUT(trayIcon() != 0, 15000);

        // The tray window, then its menu button (top right) and the menu's first entry.
        xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"),
                 QString::number(trayIcon()), QStringLiteral("10"), QStringLiteral("10"),
                 QStringLiteral("click"), QStringLiteral("3")});
        QTRY_VERIFY_WITH_TIMEOUT(trayWindow().first != 0, 10000);
        const quint32 tray = trayWindow().first;
        const QRect trayRect = trayWindow().second;
        // The count before the click lets the wait below detect the menu as one more visible
        // window.
        const int shown = visibleWindows().size();
        // Clicks 18 px in from the window's right edge and 18 px down, where the menu button sits.
        xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(tray),
                 QString::number(trayRect.width() - 18), QStringLiteral("18"),
                 QStringLiteral("click"), QStringLiteral("1")});
        QTRY_VERIFY_WITH_TIMEOUT(visibleWindows().size() > shown, 10000); // the menu
        // Down then Return picks the highlighted entry; the Settings dialog must follow.
        keys({QStringLiteral("Down"), QStringLiteral("Return")});
        QTRY_VERIFY_WITH_TIMEOUT(window(QStringLiteral("^Settings$")) != 0, 10000);

        // Keyboard only from here: the page buttons come first, then the rows of the page.
        keys({QStringLiteral("Tab"), QStringLiteral("space")});
        // Six tabs from the first row depend on the page's focus order; a change in the dialog's
        // layout changes this count.
        keys({QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("Tab"),
              QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("Tab"),
              QStringLiteral("space")});
        QTRY_VERIFY_WITH_TIMEOUT(window(QStringLiteral("^Edit Hotkey$")) != 0, 10000);
        // Only k is typed, yet the ini must read Ctrl+K afterwards.
        keys({QStringLiteral("k"), QStringLiteral("Return")});
        QTRY_VERIFY_WITH_TIMEOUT(window(QStringLiteral("^Edit Hotkey$")) == 0, 10000);
        // A new QSettings is built on every retry, so each poll rereads the file from disk.
        QTRY_COMPARE_WITH_TIMEOUT(
            QSettings(ini, QSettings::IniFormat).value(QStringLiteral("Shortcuts/Fullscreen")),
            QVariant(QStringLiteral("Ctrl+K")), 10000);

        // Pressing the new key must capture, which shows up as one row in uploads within 15 s.
        keys({QStringLiteral("ctrl+k")});
        QTRY_COMPARE_WITH_TIMEOUT(rows(runner.home()), 1, 15000);
        // The old key is free again: another program can take it.
        KeyHolder other(server.display(), XK_Print, XCB_MOD_MASK_CONTROL);
        QVERIFY(other.held);
    }
};

int main(int argc, char **argv)
{
    // Runs the test class against an X server started with default options.
    return runOnXServer<TestSettingsProgram>(argc, argv, XServer::Options());
}

#include "tst_settingsprogram.moc"
