#pragma once

#include <QByteArray>
#include <QMetaObject>
#include <QRect>

#include <xcb/xcb.h>

// A connection to the X server: the toolkit's own when the application runs on xcb,
// otherwise one opened to $DISPLAY and closed with this object.
class XcbConnection
{
public:
    XcbConnection();
    ~XcbConnection();
    XcbConnection(const XcbConnection &) = delete;
    XcbConnection &operator=(const XcbConnection &) = delete;

    // False without a server, and once the toolkit closed the connection it lent.
    bool isValid() const { return screen != nullptr; }
    xcb_connection_t *get() const { return connection; }
    // The toolkit's own connection, whose events reach the application's event filters.
    bool isLent() const { return !owned; }
    xcb_screen_t *rootScreen() const { return screen; }
    xcb_window_t root() const { return screen ? screen->root : xcb_window_t(XCB_WINDOW_NONE); }
    // The root window's current size (it changes with the monitors); null on failure.
    QRect rootGeometry() const;
    // Whether the server runs on this machine (a Unix socket), so shared memory reaches it.
    bool isLocal() const;
    // XCB_ATOM_NONE when the server has never heard of the name.
    xcb_atom_t atom(const QByteArray &name) const;

private:
    xcb_connection_t *connection = nullptr;
    xcb_screen_t *screen = nullptr;
    bool owned = false;
    QMetaObject::Connection lentUntil;
};
