#pragma once

#include <QString>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>

// Another X client that grabs a key on the root window, as a second program holding a
// hotkey would; the grab ends with the object.
class KeyHolder
{
public:
    KeyHolder(const QString &display, xcb_keysym_t keysym, quint16 modifiers)
    {
        connection = xcb_connect(display.toLocal8Bit().constData(), nullptr);
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        xcb_key_symbols_t *symbols = xcb_key_symbols_alloc(connection);
        xcb_keycode_t *codes = xcb_key_symbols_get_keycode(symbols, keysym);
        const xcb_keycode_t keycode = codes ? codes[0] : 0;
        free(codes);
        xcb_key_symbols_free(symbols);
        xcb_generic_error_t *error = xcb_request_check(
            connection, xcb_grab_key_checked(connection, 1, root, modifiers, keycode,
                                             XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        held = !error;
        free(error);
    }
    ~KeyHolder() { xcb_disconnect(connection); }
    KeyHolder(const KeyHolder &) = delete;
    KeyHolder &operator=(const KeyHolder &) = delete;

    bool held = false;

private:
    xcb_connection_t *connection;
};
