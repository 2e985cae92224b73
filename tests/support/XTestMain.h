#pragma once

#include "XServer.h"

#include <QApplication>
#include <QTest>

// Points this process at the private X server, before any application connects: its
// X11 session, even when the tests run from a Wayland desktop.
inline void enterXSession(const XServer &server)
{
    qputenv("DISPLAY", server.display().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "xcb");
    qunsetenv("WAYLAND_DISPLAY");
    qputenv("XDG_SESSION_TYPE", "x11");
    qunsetenv("VISTRELLE_SESSION");
}

// main() of a test whose own QApplication must live on a private X server: the server
// starts first and DISPLAY names it before the application connects. The test object is
// built with the server, for helper programs and raw windows.
template<typename Test> int runOnXServer(int argc, char **argv, const XServer::Options &options)
{
    XServer server(options);
    if (!server.isReady()) {
        qCritical("%s", qPrintable(server.error()));
        return 1;
    }
    enterXSession(server);
    QApplication app(argc, argv);
    Test test(server);
    return QTest::qExec(&test, argc, argv);
}
