#include "platform/win/GDICapture.h"

#include <QImage>

#include <windows.h>

namespace {

void drawCursor(HDC dc, const QRect &rect)
{
    CURSORINFO info{};
    info.cbSize = sizeof(info);
    if (!GetCursorInfo(&info) || info.flags != CURSOR_SHOWING)
        return;
    HICON icon = CopyIcon(info.hCursor);
    if (!icon)
        return;
    ICONINFO iconInfo{};
    if (GetIconInfo(icon, &iconInfo)) {
        POINT position{};
        GetCursorPos(&position);
        DrawIconEx(dc, position.x - int(iconInfo.xHotspot) - rect.x(),
                   position.y - int(iconInfo.yHotspot) - rect.y(), icon, 0, 0, 0, nullptr,
                   DI_NORMAL);
        if (iconInfo.hbmMask)
            DeleteObject(iconInfo.hbmMask);
        if (iconInfo.hbmColor)
            DeleteObject(iconInfo.hbmColor);
    }
    DestroyIcon(icon);
}

// Reads the bitmap one scan line at a time, top row first, into an opaque image.
QImage toImage(HDC dc, HBITMAP bitmap, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull())
        return QImage();
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    for (int i = 0; i < height; ++i) {
        auto *line = reinterpret_cast<quint32 *>(image.scanLine(i));
        // Scan lines are numbered from the bottom.
        if (!GetDIBits(dc, bitmap, UINT(height - 1 - i), 1, line, &info, DIB_RGB_COLORS))
            return QImage();
        for (int x = 0; x < width; ++x)
            line[x] |= 0xff000000u;
    }
    return image;
}

} // namespace

bool GDICapture::isAvailable() const
{
    return true;
}

QPixmap GDICapture::grab(WId window, const QRect &rect, int screens, bool cursor)
{
    Q_UNUSED(screens)
    if (rect.isEmpty())
        return QPixmap();
    HWND hwnd = window ? reinterpret_cast<HWND>(window) : GetDesktopWindow();
    HDC windowDc = GetDC(hwnd);
    HDC memoryDc = CreateCompatibleDC(windowDc);
    HBITMAP bitmap = CreateCompatibleBitmap(windowDc, rect.width(), rect.height());
    HGDIOBJ previous = SelectObject(memoryDc, bitmap);

    // CAPTUREBLT includes layered (translucent) windows.
    BitBlt(memoryDc, 0, 0, rect.width(), rect.height(), windowDc, rect.x(), rect.y(),
           SRCCOPY | CAPTUREBLT);
    if (cursor)
        drawCursor(memoryDc, rect);
    // The bitmap must not be selected into a context while GetDIBits reads it.
    SelectObject(memoryDc, previous);
    const QImage image = toImage(memoryDc, bitmap, rect.width(), rect.height());

    ReleaseDC(hwnd, windowDc);
    DeleteDC(memoryDc);
    DeleteObject(bitmap);
    return QPixmap::fromImage(image);
}
