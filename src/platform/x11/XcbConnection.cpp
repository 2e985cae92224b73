/*
 * Opens or borrows the X server connection and finds the root screen named by $DISPLAY. When the
 * application runs on the toolkit's xcb platform, it uses that connection and drops it when the
 * application object is destroyed. Otherwise it opens its own connection, which the destructor
 * closes. Every query below checks isValid first and returns its empty result (null rect, false,
 * XCB_ATOM_NONE) when there is no screen.
 */
#include "platform/x11/XcbConnection.h"

#include <QGuiApplication>

#include <cstdlib>
#include <sys/socket.h>

XcbConnection::XcbConnection()
{
    int screenNumber = 0;
    if (auto *x11 =
            qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr) {
        connection = x11->connection();
        // Clearing screen as well makes isValid false, so every later query returns its empty
        // result instead of touching a closed connection.
        lentUntil = QObject::connect(qGuiApp, &QObject::destroyed, [this] {
            connection = nullptr;
            screen = nullptr;
        });
        // The toolkit connected to $DISPLAY, so its default screen is the one named there.
        char *host = nullptr;
        int display = 0;
        // xcb_parse_display returns nonzero on success and allocates host, which is freed here; on
        // failure, such as an unset $DISPLAY, screen 0 is assumed.
        if (xcb_parse_display(nullptr, &host, &display, &screenNumber))
            free(host);
        else
            screenNumber = 0;
    } else {
        connection = xcb_connect(nullptr, &screenNumber);
        owned = true;
    }
    if (!connection || xcb_connection_has_error(connection))
        return;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // A screen number past the last root leaves rem at zero and screen null, for example screen 2
    // on a server with one root.
    for (int i = 0; it.rem && i < screenNumber; ++i)
        xcb_screen_next(&it);
    if (it.rem)
        screen = it.data;
}

XcbConnection::~XcbConnection()
{
    // Disconnecting first keeps the lambda, which captures this, from running after the object is
    // gone.
    QObject::disconnect(lentUntil);
    if (owned && connection)
        xcb_disconnect(connection);
}

QRect XcbConnection::rootGeometry() const
{
    if (!isValid())
        return QRect();
    xcb_get_geometry_reply_t *reply =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, root()), nullptr);
    const QRect geometry = reply ? QRect(0, 0, reply->width, reply->height) : QRect();
    free(reply);
    return geometry;
}

bool XcbConnection::isLocal() const
{
    if (!isValid())
        return false;
    sockaddr_storage address{};
    socklen_t length = sizeof(address);
    // The local end of the connection's socket gives the address family.
    if (getsockname(xcb_get_file_descriptor(connection), reinterpret_cast<sockaddr *>(&address),
                    &length) != 0)
        return false;
    // A forwarded display is a TCP socket even when it ends on this machine.
    return address.ss_family == AF_UNIX;
}

xcb_atom_t XcbConnection::atom(const QByteArray &name) const
{
    if (!isValid())
        return XCB_ATOM_NONE;
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, name.size(), name.constData()), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return atom;
}
