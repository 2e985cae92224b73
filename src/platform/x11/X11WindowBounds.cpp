/*
 * Finds the screen rectangle of the active window under X11 by reading the window manager's
 * extended hints over an XCB connection. foregroundWindowRect first checks that a hint-following
 * window manager runs, takes its _NET_ACTIVE_WINDOW, and sizes that window either from
 * _NET_FRAME_EXTENTS around the client or from the frame that is a direct child of the root. It
 * then removes client-side shadow and clips a maximised window to the monitor that holds most of
 * it. Each failure along the way falls back to the whole root geometry.
 */
#include "platform/x11/X11WindowBounds.h"

#include "platform/x11/XcbConnection.h"

#include <QList>

#include <cstdlib>
#include <xcb/xinerama.h>

namespace {

// Reads up to 64 32-bit items of a property; empty when the atom is unknown, the property is
// missing, or its type or format differ.
QList<quint32> property(const XcbConnection &x, xcb_window_t window, const QByteArray &name,
                        xcb_atom_t type)
{
    QList<quint32> values;
    const xcb_atom_t atom = x.atom(name);
    if (atom == XCB_ATOM_NONE)
        return values;
    xcb_connection_t *c = x.get();
    xcb_get_property_reply_t *reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, atom, type, 0, 64), nullptr);
    if (reply && reply->format == 32 && reply->type == type) {
        const auto *data = static_cast<const quint32 *>(xcb_get_property_value(reply));
        // The value length counts bytes, so 16 bytes give four items.
        const int count = xcb_get_property_value_length(reply) / 4;
        values = QList<quint32>(data, data + count);
    }
    free(reply);
    return values;
}

xcb_window_t windowProperty(const XcbConnection &x, xcb_window_t window, const QByteArray &name)
{
    const QList<quint32> values = property(x, window, name, XCB_ATOM_WINDOW);
    // The first item names the window; XCB_WINDOW_NONE when there is none.
    return values.isEmpty() ? xcb_window_t(XCB_WINDOW_NONE) : values.first();
}

// A window manager that follows the extended hints names a child window of its own, which
// names itself again; a leftover property of one that has gone fails the second test.
bool windowManagerRuns(const XcbConnection &x)
{
    const xcb_window_t check = windowProperty(x, x.root(), "_NET_SUPPORTING_WM_CHECK");
    return check != XCB_WINDOW_NONE &&
           windowProperty(x, check, "_NET_SUPPORTING_WM_CHECK") == check;
}

// The window's outer rectangle (border included) in root coordinates.
QRect rootRect(const XcbConnection &x, xcb_window_t window)
{
    xcb_connection_t *c = x.get();
    const auto geometryCookie = xcb_get_geometry(c, window);
    // Both requests go out before either reply is awaited.
    const auto positionCookie = xcb_translate_coordinates(c, window, x.root(), 0, 0);
    xcb_get_geometry_reply_t *geometry = xcb_get_geometry_reply(c, geometryCookie, nullptr);
    xcb_translate_coordinates_reply_t *position =
        xcb_translate_coordinates_reply(c, positionCookie, nullptr);
    QRect rect;
    if (geometry && position) {
        const int border = geometry->border_width;
        // The translated point is the inner origin, so the border is added on each side: origin
        // (50,60), border 1 and size 200x100 give (49,59) sized 202x102.
        rect = QRect(position->dst_x - border, position->dst_y - border,
                     geometry->width + 2 * border, geometry->height + 2 * border);
    }
    free(geometry);
    free(position);
    return rect;
}

// The window's ancestor that is a child of the root: the frame a window manager added.
xcb_window_t topLevel(const XcbConnection &x, xcb_window_t window)
{
    xcb_connection_t *c = x.get();
    // Walks up one parent per server round trip; the window whose parent is the root is returned,
    // and a failed query gives none.
    while (window != XCB_WINDOW_NONE) {
        xcb_query_tree_reply_t *tree = xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr);
        if (!tree)
            return XCB_WINDOW_NONE;
        const xcb_window_t parent = tree->parent;
        const xcb_window_t root = tree->root;
        free(tree);
        if (parent == root || parent == XCB_WINDOW_NONE)
            return window;
        window = parent;
    }
    return XCB_WINDOW_NONE;
}

QList<QRect> screenRects(const XcbConnection &x, const QRect &desktop)
{
    // RandR servers answer Xinerama requests too, one rectangle per monitor.
    QList<QRect> screens;
    xcb_connection_t *c = x.get();
    const xcb_query_extension_reply_t *extension = xcb_get_extension_data(c, &xcb_xinerama_id);
    if (extension && extension->present) {
        xcb_xinerama_query_screens_reply_t *reply =
            xcb_xinerama_query_screens_reply(c, xcb_xinerama_query_screens(c), nullptr);
        if (reply) {
            const xcb_xinerama_screen_info_t *info = xcb_xinerama_query_screens_screen_info(reply);
            for (int i = 0; i < xcb_xinerama_query_screens_screen_info_length(reply); ++i)
                screens.append(QRect(info[i].x_org, info[i].y_org, info[i].width, info[i].height));
            free(reply);
        }
    }
    // Without Xinerama or any reported screen, the whole desktop counts as one screen.
    if (screens.isEmpty())
        screens.append(desktop);
    return screens;
}

bool isMaximised(const XcbConnection &x, xcb_window_t window)
{
    const QList<quint32> state = property(x, window, "_NET_WM_STATE", XCB_ATOM_ATOM);
    const xcb_atom_t vertical = x.atom("_NET_WM_STATE_MAXIMIZED_VERT");
    const xcb_atom_t horizontal = x.atom("_NET_WM_STATE_MAXIMIZED_HORZ");
    // Maximised along either axis counts.
    return (vertical != XCB_ATOM_NONE && state.contains(vertical)) ||
           (horizontal != XCB_ATOM_NONE && state.contains(horizontal));
}

// The screen that holds most of the rectangle.
QRect screenOf(const QList<QRect> &screens, const QRect &rect)
{
    // Stays null when no screen overlaps the rectangle, and the first of equal overlaps wins.
    QRect best;
    qint64 bestArea = 0;
    for (const QRect &screen : screens) {
        const QRect common = screen.intersected(rect);
        const qint64 area = qint64(common.width()) * common.height();
        if (area > bestArea) {
            best = screen;
            bestArea = area;
        }
    }
    return best;
}

} // namespace

QRect X11WindowBounds::foregroundWindowRect()
{
    const XcbConnection x;
    if (!x.isValid())
        return QRect();
    const QRect desktop = x.rootGeometry();
    // Without a running hint-following window manager, the desktop is the answer.
    if (!windowManagerRuns(x))
        return desktop;
    const xcb_window_t active = windowProperty(x, x.root(), "_NET_ACTIVE_WINDOW");
    if (active == XCB_WINDOW_NONE)
        return desktop;

    QRect bounds;
    const QList<quint32> frame = property(x, active, "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL);
    // For example, a client at (100,100) sized 800x600 with extents 2, 2, 30, 2 gives (98,70)
    // sized 804x632.
    if (frame.size() == 4) {
        // left, right, top, bottom: the decorations around the client window.
        bounds = rootRect(x, active).adjusted(-int(frame[0]), -int(frame[2]), int(frame[1]),
                                              int(frame[3]));
    } else {
        bounds = rootRect(x, topLevel(x, active));
    }
    // An empty rectangle, as after a failed geometry query, falls back to the desktop.
    if (bounds.isEmpty())
        return desktop;
    // Client-side decorations draw their shadow inside the window.
    const QList<quint32> shadow = property(x, active, "_GTK_FRAME_EXTENTS", XCB_ATOM_CARDINAL);
    // The shadow is cut from each side: extents of 20 all round turn 840x640 into 800x600.
    if (shadow.size() == 4)
        bounds.adjust(int(shadow[0]), int(shadow[2]), -int(shadow[1]), -int(shadow[3]));
    // Some window managers push the borders of a maximised window off the screen.
    if (isMaximised(x, active)) {
        const QRect screen = screenOf(screenRects(x, desktop), bounds);
        // Null when the window lies on no screen; it is then left unclipped.
        if (!screen.isNull())
            bounds = bounds.intersected(screen);
    }
    return bounds.isEmpty() ? desktop : bounds;
}
