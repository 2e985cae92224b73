/*
 * Registers global hotkeys under X11 by grabbing keys on the root window through the toolkit's own
 * XCB connection, and recognises the resulting presses in a native event filter. add maps the
 * toolkit key to a keysym, the keysym to its first keycode, and grabs that keycode once for each
 * Caps Lock and Num Lock combination; on success it appends a Grab with a fresh id. The filter is
 * installed on the first successful add and removed in the destructor. remove drops one Grab and
 * ungrabs only when no other Grab uses the same keycode and modifiers.
 */
#include "platform/x11/X11Hotkeys.h"
#include "platform/x11/XcbConnection.h"

#include <QCoreApplication>

#include <X11/XF86keysym.h>
#include <X11/keysym.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>

namespace {
// The modifier bit that Num Lock sets; 0 when the keyboard has none.
quint16 numLockMask(xcb_connection_t *c, xcb_key_symbols_t *symbols)
{
    // Scans the eight modifier rows of the server's map for any keycode carrying the Num Lock
    // keysym; the row index gives the bit, so a match in row 4 (Mod2) yields 0x10.
    quint16 mask = 0;
    xcb_keycode_t *numLock = xcb_key_symbols_get_keycode(symbols, XK_Num_Lock);
    xcb_get_modifier_mapping_reply_t *mapping =
        xcb_get_modifier_mapping_reply(c, xcb_get_modifier_mapping(c), nullptr);
    if (numLock && mapping) {
        const xcb_keycode_t *codes = xcb_get_modifier_mapping_keycodes(mapping);
        const int perModifier = mapping->keycodes_per_modifier;
        for (int modifier = 0; modifier < 8 && !mask; ++modifier)
            for (int i = 0; i < perModifier; ++i)
                for (xcb_keycode_t *k = numLock; *k != XCB_NO_SYMBOL; ++k)
                    if (codes[modifier * perModifier + i] == *k && *k != 0)
                        mask = quint16(1 << modifier);
    }
    // Both results belong to the caller, and free accepts the null that either call may have
    // returned.
    free(numLock);
    free(mapping);
    return mask;
}

// Every combination of the lock keys, so the hotkey works with Caps Lock or Num Lock on.
QList<quint16> lockCombinations(quint16 numLock)
{
    // Two masks without Num Lock and four with it: for a Num Lock bit of 0x10 the list is 0, 0x02,
    // 0x10 and 0x12.
    QList<quint16> masks{0, XCB_MOD_MASK_LOCK};
    if (numLock)
        masks << numLock << quint16(numLock | XCB_MOD_MASK_LOCK);
    return masks;
}

// Ungrabs the key with every lock combination.
void ungrab(const XcbConnection &x, xcb_keycode_t keycode, quint32 modifiers, quint16 numLock)
{
    for (quint16 lock : lockCombinations(numLock))
        xcb_ungrab_key(x.get(), keycode, x.root(), quint16(modifiers | lock));
    // Sends the queued ungrab requests now rather than with the next request.
    xcb_flush(x.get());
}

// Alt is taken as Mod1 and Meta as Mod4; nativeEventFilter keeps exactly these four bits of a
// press, so both sides compare alike.
quint32 x11Modifiers(quint32 qtModifiers)
{
    quint32 mods = 0;
    if (qtModifiers & Qt::ShiftModifier)
        mods |= XCB_MOD_MASK_SHIFT;
    if (qtModifiers & Qt::ControlModifier)
        mods |= XCB_MOD_MASK_CONTROL;
    if (qtModifiers & Qt::AltModifier)
        mods |= XCB_MOD_MASK_1;
    if (qtModifiers & Qt::MetaModifier)
        mods |= XCB_MOD_MASK_4;
    return mods;
}
} // namespace

quint32 X11Hotkeys::keysym(Qt::Key key)
{
    // Letters map to the lowercase keysyms, so Key_C gives XK_c; digits and F-keys are
    // consecutive, and Key_F22 below gives XK_KP_2.
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return XK_a + (key - Qt::Key_A);
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return XK_0 + (key - Qt::Key_0);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F19)
        return XK_F1 + (key - Qt::Key_F1);
    // The hotkey editor stands the keypad digits in for F20 to F29.
    if (key >= Qt::Key_F20 && key <= Qt::Key_F29)
        return XK_KP_0 + (key - Qt::Key_F20);
    // Asterisk, Plus, Comma, Minus and Slash become keypad keysyms; unlike Return, Enter becomes
    // the keypad's Enter; unknown keys give 0.
    switch (key) {
    case Qt::Key_Space:
        return XK_space;
    case Qt::Key_Asterisk:
        return XK_KP_Multiply;
    case Qt::Key_Plus:
        return XK_KP_Add;
    case Qt::Key_Comma:
        return XK_KP_Separator;
    case Qt::Key_Minus:
        return XK_KP_Subtract;
    case Qt::Key_Slash:
        return XK_KP_Divide;
    case Qt::Key_Escape:
        return XK_Escape;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return XK_Tab;
    case Qt::Key_Backspace:
        return XK_BackSpace;
    case Qt::Key_Return:
        return XK_Return;
    case Qt::Key_Enter:
        return XK_KP_Enter;
    case Qt::Key_Insert:
        return XK_Insert;
    case Qt::Key_Delete:
        return XK_Delete;
    case Qt::Key_Pause:
        return XK_Pause;
    case Qt::Key_Print:
        return XK_Print;
    case Qt::Key_Clear:
        return XK_Clear;
    case Qt::Key_Home:
        return XK_Home;
    case Qt::Key_End:
        return XK_End;
    case Qt::Key_Left:
        return XK_Left;
    case Qt::Key_Up:
        return XK_Up;
    case Qt::Key_Right:
        return XK_Right;
    case Qt::Key_Down:
        return XK_Down;
    case Qt::Key_PageUp:
        return XK_Prior;
    case Qt::Key_PageDown:
        return XK_Next;
    case Qt::Key_VolumeDown:
        return XF86XK_AudioLowerVolume;
    case Qt::Key_VolumeMute:
        return XF86XK_AudioMute;
    case Qt::Key_VolumeUp:
        return XF86XK_AudioRaiseVolume;
    case Qt::Key_MediaPlay:
        return XF86XK_AudioPlay;
    case Qt::Key_MediaStop:
        return XF86XK_AudioStop;
    case Qt::Key_MediaPrevious:
        return XF86XK_AudioPrev;
    case Qt::Key_MediaNext:
        return XF86XK_AudioNext;
    default:
        return 0;
    }
}

namespace {
// Grabs the key with every lock combination; false when the server refuses any of them.
bool grab(const XcbConnection &x, xcb_keycode_t keycode, quint32 modifiers, quint16 numLock)
{
    xcb_connection_t *c = x.get();
    QList<xcb_void_cookie_t> cookies;
    // All grab requests are queued before the first check, so the server can process them together
    // rather than waiting on each in turn.
    for (quint16 lock : lockCombinations(numLock))
        cookies.append(xcb_grab_key_checked(c, 1, x.root(), quint16(modifiers | lock), keycode,
                                            XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    bool refused = false;
    for (const xcb_void_cookie_t &cookie : cookies) {
        if (xcb_generic_error_t *error = xcb_request_check(c, cookie)) {
            refused = true; // BadAccess: another client holds the key
            free(error);
        }
    }
    // Grabs that did succeed must not linger.
    if (refused)
        ungrab(x, keycode, modifiers, numLock);
    return !refused;
}

quint16 numLockMask(const XcbConnection &x)
{
    xcb_key_symbols_t *symbols = xcb_key_symbols_alloc(x.get());
    // Without a symbol table no Num Lock bit is known, and only Caps Lock is varied.
    const quint16 numLock = symbols ? numLockMask(x.get(), symbols) : 0;
    if (symbols)
        xcb_key_symbols_free(symbols);
    return numLock;
}
} // namespace

X11Hotkeys::~X11Hotkeys()
{
    // The filter was installed only if some add succeeded, and the application object may already
    // be gone.
    if (filtering && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

int X11Hotkeys::add(QKeyCombination keys, std::function<void()> activated)
{
    const quint32 sym = keysym(keys.key());
    // Only the toolkit's own connection delivers the key presses to the event filter.
    const XcbConnection x;
    // Every failure returns 0, which a successful add never returns because ids start at 1.
    if (sym == 0 || !x.isValid() || !x.isLent())
        return 0;
    xcb_key_symbols_t *symbols = xcb_key_symbols_alloc(x.get());
    if (!symbols)
        return 0;
    xcb_keycode_t *codes = xcb_key_symbols_get_keycode(symbols, sym);
    // Only the first keycode of the keysym is grabbed, so a keysym reachable from two keys answers
    // on one of them.
    const xcb_keycode_t keycode = codes ? codes[0] : 0;
    // The Num Lock bit is read anew from the server's current modifier map on each add and remove.
    const quint16 numLock = numLockMask(x.get(), symbols);
    free(codes);
    xcb_key_symbols_free(symbols);
    const quint32 modifiers = x11Modifiers(quint32(keys.keyboardModifiers().toInt()));
    if (keycode == 0 || !grab(x, keycode, modifiers, numLock))
        return 0;

    if (!filtering) {
        // Assumes an application object exists; one filter serves every grab.
        QCoreApplication::instance()->installNativeEventFilter(this);
        filtering = true;
    }
    // Ids run 1, 2, 3 and so on, and are not reused after remove.
    grabs.append({++lastId, keycode, modifiers, std::move(activated)});
    return lastId;
}

void X11Hotkeys::remove(int id)
{
    // An id not in the list is ignored.
    for (qsizetype i = 0; i < grabs.size(); ++i) {
        if (grabs[i].id != id)
            continue;
        const Grab removed = grabs.takeAt(i);
        // The same keys may be registered twice; the grab stays while one remains.
        for (const Grab &other : std::as_const(grabs))
            if (other.keycode == removed.keycode && other.modifiers == removed.modifiers)
                return;
        const XcbConnection x;
        if (x.isValid() && x.isLent())
            ungrab(x, xcb_keycode_t(removed.keycode), removed.modifiers, numLockMask(x));
        return;
    }
}

bool X11Hotkeys::nativeEventFilter(const QByteArray &type, void *message, qintptr *)
{
    // Native events of other kinds pass through untouched.
    if (type != "xcb_generic_event_t")
        return false;
    auto *event = static_cast<xcb_generic_event_t *>(message);
    // The top bit marks events sent by another client; it is cleared so those presses count too.
    if ((event->response_type & ~0x80) != XCB_KEY_PRESS)
        return false;
    auto *press = reinterpret_cast<xcb_key_press_event_t *>(event);
    // The lock keys do not take part.
    const quint32 modifiers = press->state & (XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL |
                                              XCB_MOD_MASK_1 | XCB_MOD_MASK_4);
    for (const Grab &grab : std::as_const(grabs)) {
        // The press's keycode and its four modifier bits must both match, so Ctrl+Shift+K does not
        // trigger a Ctrl+K grab; the first match handles the press and swallows it.
        if (grab.keycode == press->detail && grab.modifiers == modifiers) {
            // A copy: the handler may remove this very hotkey.
            const std::function<void()> activated = grab.activated;
            activated();
            return true;
        }
    }
    return false;
}
