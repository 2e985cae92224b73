/*
 * Turns a toolkit key combination into a Windows modifier set and virtual-key code, and hands both
 * with the callback to a WinHotkeyWindow that the object owns for its lifetime. add refuses keys
 * that virtualKey cannot map and returns 0 for them; otherwise the id comes from the window, and
 * remove passes that id back to it. Only Shift, Control, Alt and Meta are carried over.
 */
#include "platform/winqt/WinHotkeys.h"

#include "platform/win/WinHotkeyWindow.h"

namespace {
// Each toolkit modifier flag sets the matching MOD_ bit, with Meta becoming the Windows key; any
// other flag is dropped.
quint32 windowsModifiers(quint32 qtModifiers)
{
    quint32 mods = 0;
    if (qtModifiers & Qt::ShiftModifier)
        mods |= MOD_SHIFT;
    if (qtModifiers & Qt::ControlModifier)
        mods |= MOD_CONTROL;
    if (qtModifiers & Qt::AltModifier)
        mods |= MOD_ALT;
    if (qtModifiers & Qt::MetaModifier)
        mods |= MOD_WIN;
    return mods;
}
} // namespace

WinHotkeys::WinHotkeys() : window(new WinHotkeyWindow) {}

WinHotkeys::~WinHotkeys() = default;

int WinHotkeys::add(QKeyCombination keys, std::function<void()> activated)
{
    // A key with no virtual-key code is refused before anything is registered.
    const quint32 key = virtualKey(keys.key());
    if (key == 0)
        return 0;
    return window->add(UINT(windowsModifiers(quint32(keys.keyboardModifiers().toInt()))), UINT(key),
                       std::move(activated));
}

void WinHotkeys::remove(int id)
{
    window->remove(id);
}

quint32 WinHotkeys::virtualKey(Qt::Key key)
{
    // Toolkit codes for 0 to 9 and A to Z equal the ASCII values that Windows also uses as their
    // virtual-key codes, so they pass through unchanged.
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z))
        return quint32(key);
    // F-keys run consecutively in both tables, so Key_F5 gives VK_F1 + 4; likewise Key_F23 below
    // gives VK_NUMPAD3.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F19)
        return VK_F1 + (key - Qt::Key_F1);
    // The hotkey editor stands the keypad digits in for F20 to F29.
    if (key >= Qt::Key_F20 && key <= Qt::Key_F29)
        return VK_NUMPAD0 + (key - Qt::Key_F20);
    // Asterisk, Plus, Comma, Minus and Slash become keypad operators; Tab and Backtab, and Return
    // and Enter, each share one code; anything else gives 0.
    switch (key) {
    case Qt::Key_Space:
        return VK_SPACE;
    case Qt::Key_Asterisk:
        return VK_MULTIPLY;
    case Qt::Key_Plus:
        return VK_ADD;
    case Qt::Key_Comma:
        return VK_SEPARATOR;
    case Qt::Key_Minus:
        return VK_SUBTRACT;
    case Qt::Key_Slash:
        return VK_DIVIDE;
    case Qt::Key_Escape:
        return VK_ESCAPE;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return VK_TAB;
    case Qt::Key_Backspace:
        return VK_BACK;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return VK_RETURN;
    case Qt::Key_Insert:
        return VK_INSERT;
    case Qt::Key_Delete:
        return VK_DELETE;
    case Qt::Key_Pause:
        return VK_PAUSE;
    case Qt::Key_Print:
        return VK_SNAPSHOT;
    case Qt::Key_Clear:
        return VK_CLEAR;
    case Qt::Key_Home:
        return VK_HOME;
    case Qt::Key_End:
        return VK_END;
    case Qt::Key_Left:
        return VK_LEFT;
    case Qt::Key_Up:
        return VK_UP;
    case Qt::Key_Right:
        return VK_RIGHT;
    case Qt::Key_Down:
        return VK_DOWN;
    case Qt::Key_PageUp:
        return VK_PRIOR;
    case Qt::Key_PageDown:
        return VK_NEXT;
    case Qt::Key_VolumeDown:
        return VK_VOLUME_DOWN;
    case Qt::Key_VolumeMute:
        return VK_VOLUME_MUTE;
    case Qt::Key_VolumeUp:
        return VK_VOLUME_UP;
    case Qt::Key_MediaPlay:
        return VK_MEDIA_PLAY_PAUSE;
    case Qt::Key_MediaStop:
        return VK_MEDIA_STOP;
    case Qt::Key_MediaPrevious:
        return VK_MEDIA_PREV_TRACK;
    case Qt::Key_MediaNext:
        return VK_MEDIA_NEXT_TRACK;
    default:
        return 0;
    }
}
