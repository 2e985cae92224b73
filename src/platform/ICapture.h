#pragma once

#include <QPixmap>
#include <QRect>
#include <qwindowdefs.h>

// One way of copying pixels off the screen; the grabber tries several in turn.
class ICapture
{
public:
    virtual ~ICapture() = default;

    virtual bool isAvailable() const = 0;
    // The pixels of `rect` in the coordinates of `window` (0: the whole desktop), with the
    // mouse cursor drawn in when `cursor` is set and the back-end can do it. `screens` is
    // the number of screens. A null pixmap means failure.
    virtual QPixmap grab(WId window, const QRect &rect, int screens, bool cursor) = 0;
    // Gets memory ready for captures of this size, so that the first one does not pay for
    // fresh pages; back-ends that keep nothing between captures ignore it.
    virtual void warmUp(const QSize &size) { Q_UNUSED(size) }
    // Whether the system itself lets the user pick the window to capture: where clients
    // cannot know the foreground window (a Wayland desktop).
    virtual bool picksWindow() const { return false; }
    // Lets the user pick a window and copies it; a null pixmap means failure, also when the
    // user cancelled.
    virtual QPixmap grabPickedWindow(bool cursor)
    {
        Q_UNUSED(cursor)
        return QPixmap();
    }
    // Why the last grab failed, in the user's words; empty when there is nothing to say
    // (the next back-end may still succeed).
    virtual QString errorString() const { return QString(); }
};
