#include "platform/winqt/WinWindowBounds.h"

#include "platform/win/WinWindowRect.h"

QRect WinWindowBounds::foregroundWindowRect()
{
    const RECT bounds = WinWindowRect::foreground();
    // Windows rectangles exclude their right and bottom edges.
    return QRect(QPoint(bounds.left, bounds.top), QPoint(bounds.right - 1, bounds.bottom - 1));
}
