#include "ProgramRunner.h"
#include "XTestMain.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QImage>
#include <QRect>
#include <QSettings>
#include <QTest>

// The real program on a Russian system: the tray window, its menu, the settings dialog,
// the hotkey editor and the editor window come up in Russian. Screenshots of each are left
// in the temporary folder (vistrelle-ru-*.png) to be looked at.
class TestRussianProgram : public QObject
{
    Q_OBJECT

    XServer &server;

    QByteArray xdotool(const QStringList &arguments) const
    {
        return server.run(QStringLiteral("xdotool"), arguments);
    }
    // The visible window of the program with the given title, 0 when there is none. Titles
    // are read as the UTF-8 the program sets, whatever the helper's locale.
    quint32 window(const QString &title) const
    {
        for (const QPair<quint32, QRect> &window : visibleWindows()) {
            const QByteArray name =
                xdotool({QStringLiteral("getwindowname"), QString::number(window.first)});
            if (QString::fromUtf8(name).trimmed() == title)
                return window.first;
        }
        return 0;
    }
    QList<QPair<quint32, QRect>> visibleWindows() const
    {
        return server.windowsOfClass(QStringLiteral("vistrelle"), true);
    }
    // The largest visible window of the program, at least 200 pixels each way.
    QPair<quint32, QRect> largeWindow() const
    {
        QPair<quint32, QRect> found;
        for (const QPair<quint32, QRect> &window : visibleWindows())
            if (window.second.width() >= 200 && window.second.height() >= 200 &&
                window.second.width() * window.second.height() >
                    found.second.width() * found.second.height())
                found = window;
        return found;
    }
    void keys(const QStringList &names) const
    {
        xdotool(
            QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("100")} +
            names);
    }
    void click(quint32 window, int x, int y, int button) const
    {
        xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(window),
                 QString::number(x), QString::number(y), QStringLiteral("click"),
                 QString::number(button)});
    }
    // Shows the tray window (a right click on the icon) unless it is open; true when shown.
    bool openTrayWindow() const
    {
        if (largeWindow().first == 0)
            click(server.trayIconOf(QStringLiteral("vistrelle")), 10, 10, 3);
        QDeadlineTimer deadline(10000);
        while (largeWindow().first == 0 && !deadline.hasExpired())
            QTest::qWait(100);
        return largeWindow().first != 0;
    }
    // Opens the tray window's menu from its button at the top right.
    void openMenu() const
    {
        const QPair<quint32, QRect> tray = largeWindow();
        click(tray.first, tray.second.width() - 18, 18, 1);
    }
    // Escape in the window: dialogs close (and the settings dialog goes) as for a user.
    void closeWindow(quint32 window) const
    {
        xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"),
                 QString::number(window), QStringLiteral("key"), QStringLiteral("Escape")});
    }
    // Leaves a screenshot of the screen for people to look at, taken once two shots in a
    // row agree (so the last repaint is in it); true when one was taken.
    bool screenshot(const QString &name) const
    {
        const QString file = QDir::temp().filePath(QStringLiteral("vistrelle-ru-%1.png").arg(name));
        QImage last;
        QDeadlineTimer deadline(10000);
        while (!deadline.hasExpired()) {
            server.run(QStringLiteral("import"),
                       {QStringLiteral("-window"), QStringLiteral("root"), file});
            const QImage shot(file);
            if (!shot.isNull() && shot == last)
                return true;
            last = shot;
        }
        return false;
    }

public:
    explicit TestRussianProgram(XServer &server) : server(server) {}

private Q_SLOTS:
    void windowsInRussian()
    {
        ProgramRunner runner(server);
        {
            QSettings ini(runner.home() + QStringLiteral("/vistrelle.ini"), QSettings::IniFormat);
            // Nothing is published: the editor only shows the provider's name.
            ini.setValue(QStringLiteral("Provider"), QStringLiteral("imgur"));
            ini.setValue(QStringLiteral("Servers/Imgur"), QStringLiteral("http://127.0.0.1:9"));
            ini.setValue(QStringLiteral("CaptureMouse"), false);
            ini.setValue(QStringLiteral("SaveCopyIn"), runner.home() + QStringLiteral("/shots"));
        }
        for (const char *name : {"LC_ALL", "LANG", "LANGUAGE"})
            runner.setEnv(QString::fromLatin1(name), QStringLiteral("ru_RU.UTF-8"));
        runner.start();
        const auto trayIcon = [&] { return server.trayIconOf(QStringLiteral("vistrelle")); };
        QTRY_VERIFY_WITH_TIMEOUT(trayIcon() != 0, 15000);

        // The tray window and its menu with the language submenu open.
        QVERIFY(openTrayWindow());
        QVERIFY(screenshot(QStringLiteral("tray")));
        const int shown = visibleWindows().size();
        openMenu();
        QTRY_VERIFY_WITH_TIMEOUT(visibleWindows().size() > shown, 10000);
        keys({QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Right")});
        QTRY_VERIFY_WITH_TIMEOUT(visibleWindows().size() > shown + 1, 10000);
        QVERIFY(screenshot(QStringLiteral("menu")));
        keys({QStringLiteral("Escape"), QStringLiteral("Escape")});

        // Each page of the settings dialog (its title is not translated), from the page
        // buttons that come first in the focus chain.
        const QStringList pages{QStringLiteral("general"), QStringLiteral("hotkeys"),
                                QStringLiteral("servers"), QStringLiteral("about")};
        for (int page = 0; page < pages.size(); ++page) {
            QVERIFY(openTrayWindow());
            const int before = visibleWindows().size();
            openMenu();
            QTRY_VERIFY_WITH_TIMEOUT(visibleWindows().size() > before, 10000);
            // The first entry drops down right below the menu button.
            const QPair<quint32, QRect> tray = largeWindow();
            click(tray.first, tray.second.width() - 30, 40, 1);
            QTRY_VERIFY_WITH_TIMEOUT(window(QStringLiteral("Settings")) != 0, 10000);
            keys(QStringList(page, QStringLiteral("Tab")) + QStringList{QStringLiteral("space")});
            QVERIFY(screenshot(QStringLiteral("settings-") + pages[page]));
            if (pages[page] == QLatin1String("hotkeys")) {
                keys({QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("Tab"),
                      QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("Tab"),
                      QStringLiteral("space")});
                QTRY_VERIFY_WITH_TIMEOUT(window(QStringLiteral("Сочетание клавиш")) != 0, 10000);
                QVERIFY(screenshot(QStringLiteral("hotkey-editor")));
                closeWindow(window(QStringLiteral("Сочетание клавиш")));
                QTRY_VERIFY_WITH_TIMEOUT(window(QStringLiteral("Сочетание клавиш")) == 0, 10000);
            }
            closeWindow(window(QStringLiteral("Settings")));
            QTRY_VERIFY_WITH_TIMEOUT(window(QStringLiteral("Settings")) == 0, 10000);
        }

        // The tray window goes first: it would cover the editor.
        if (largeWindow().first != 0)
            closeWindow(largeWindow().first);
        QTRY_VERIFY_WITH_TIMEOUT(largeWindow().first == 0, 10000);
        // The region overlay with its tip, then a full-screen capture opens the editor.
        keys({QStringLiteral("Print")});
        QTRY_VERIFY_WITH_TIMEOUT(largeWindow().second.size() == QSize(1280, 800), 10000);
        QVERIFY(screenshot(QStringLiteral("overlay")));
        keys({QStringLiteral("Escape")});
        QTRY_VERIFY_WITH_TIMEOUT(largeWindow().first == 0, 10000);
        // Imgur's is the longest publish text of the editor.
        keys({QStringLiteral("ctrl+Print")});
        QTRY_VERIFY_WITH_TIMEOUT(window(QStringLiteral("Vistrelle")) != 0, 15000);
        QVERIFY(screenshot(QStringLiteral("editor")));
    }
};

int main(int argc, char **argv)
{
    return runOnXServer<TestRussianProgram>(argc, argv, XServer::Options());
}

#include "tst_russianprogram.moc"
