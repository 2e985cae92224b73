/*
 * Checks LinuxSession::detect against table rows, each a list of NAME=value strings and the
 * session kind expected from them. Each row fills an environment of its own, so the variables of
 * the process running the test play no part.
 */
#include "platform/linux/LinuxSession.h"

#include <QTest>

class TestSession : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void kindFromEnvironment_data()
    {
        QTest::addColumn<QStringList>("variables");
        QTest::addColumn<int>("kind");
        // The rows cover the X11 fallback when nothing points to Wayland, WAYLAND_DISPLAY deciding
        // even in a tty session unless it is empty, and VISTRELLE_SESSION overriding both.
        QTest::newRow("nothing set") << QStringList() << int(LinuxSession::X11);
        QTest::newRow("X11 session")
            << QStringList{"XDG_SESSION_TYPE=x11", "DISPLAY=:0"} << int(LinuxSession::X11);
        QTest::newRow("Wayland session")
            << QStringList{"XDG_SESSION_TYPE=wayland", "DISPLAY=:0"} << int(LinuxSession::Wayland);
        QTest::newRow("compositor socket only")
            << QStringList{"WAYLAND_DISPLAY=wayland-0", "DISPLAY=:0"} << int(LinuxSession::Wayland);
        QTest::newRow("empty compositor socket")
            << QStringList{"WAYLAND_DISPLAY=", "DISPLAY=:0"} << int(LinuxSession::X11);
        QTest::newRow("tty session with a compositor")
            << QStringList{"XDG_SESSION_TYPE=tty", "WAYLAND_DISPLAY=wayland-1"}
            << int(LinuxSession::Wayland);
        QTest::newRow("forced X11 in a Wayland session")
            << QStringList{"XDG_SESSION_TYPE=wayland", "WAYLAND_DISPLAY=wayland-0",
                           "VISTRELLE_SESSION=x11"}
            << int(LinuxSession::X11);
        QTest::newRow("forced Wayland")
            << QStringList{"VISTRELLE_SESSION=Wayland"} << int(LinuxSession::Wayland);
    }
    void kindFromEnvironment()
    {
        QFETCH(QStringList, variables);
        // Starts empty rather than from the system. Each entry splits at its first '=', so
        // "WAYLAND_DISPLAY=" inserts an empty value.
        QProcessEnvironment environment;
        for (const QString &variable : variables)
            environment.insert(variable.section(QLatin1Char('='), 0, 0),
                               variable.section(QLatin1Char('='), 1));
        QTEST(int(LinuxSession::detect(environment)), "kind");
    }
};

QTEST_GUILESS_MAIN(TestSession)
#include "tst_session.moc"
