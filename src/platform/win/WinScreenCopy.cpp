/*
 * Copies a rectangle of a window's or the desktop's pixels into a 32-bit top-down buffer through
 * GDI. copy draws the area into a compatible bitmap held by a memory context, can stamp the cursor
 * onto it with drawCursor, and then reads the bitmap out with GetDIBits. Every GDI object it
 * creates is released on each path, and on failure the output is reset to an empty Pixels.
 */
#include "platform/win/WinScreenCopy.h"

bool WinScreenCopy::copy(HWND window, int x, int y, int width, int height, bool cursor,
                         Pixels &pixels)
{
    if (width <= 0 || height <= 0)
        return false;
    if (!window)
        window = GetDesktopWindow();
    HDC windowDc = GetDC(window);
    if (!windowDc)
        return false;
    HDC memoryDc = CreateCompatibleDC(windowDc);
    // Fails for sizes the system cannot hold; copying into no bitmap would "succeed".
    HBITMAP bitmap = memoryDc ? CreateCompatibleBitmap(windowDc, width, height) : nullptr;
    bool copied = false;
    if (bitmap) {
        // previous is kept so that the memory context's original bitmap can be selected back
        // afterwards.
        HGDIOBJ previous = SelectObject(memoryDc, bitmap);
        // CAPTUREBLT includes layered (translucent) windows.
        copied = BitBlt(memoryDc, 0, 0, width, height, windowDc, x, y, SRCCOPY | CAPTUREBLT);
        if (copied && cursor)
            drawCursor(memoryDc, x, y);
        // The bitmap must not be selected into a context while GetDIBits reads it.
        SelectObject(memoryDc, previous);
    }
    if (copied) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height; // top-down: row 0 is the top
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        // One 32-bit value per pixel: a 100x50 area gives 5000 entries, and the size_t products
        // keep large areas from overflowing int.
        pixels.data.assign(std::size_t(width) * std::size_t(height), 0);
        // All rows in one call.
        copied = GetDIBits(memoryDc, bitmap, 0, UINT(height), pixels.data.data(), &info,
                           DIB_RGB_COLORS) == height;
    }
    if (copied) {
        pixels.width = width;
        pixels.height = height;
        // GDI leaves the top byte undefined.
        for (std::uint32_t &pixel : pixels.data)
            pixel |= 0xff000000u;
    } else {
        pixels = Pixels();
    }
    if (bitmap)
        DeleteObject(bitmap);
    if (memoryDc)
        DeleteDC(memoryDc);
    ReleaseDC(window, windowDc);
    return copied;
}

void WinScreenCopy::drawCursor(HDC dc, int originX, int originY)
{
    CURSORINFO info{};
    info.cbSize = sizeof(info);
    // flags must equal CURSOR_SHOWING exactly; a hidden or suppressed cursor is not drawn.
    if (!GetCursorInfo(&info) || info.flags != CURSOR_SHOWING)
        return;
    // Working on a copy lets the icon be destroyed afterwards without touching the system's
    // cursor.
    HICON icon = CopyIcon(info.hCursor);
    if (!icon)
        return;
    ICONINFO iconInfo{};
    // GetIconInfo creates mask and color bitmaps, which the caller has to delete.
    if (GetIconInfo(icon, &iconInfo)) {
        POINT position{};
        GetCursorPos(&position);
        // Subtracting the hotspot and the origin places the icon's corner: a cursor at (500, 300)
        // with hotspot (0, 0) and origin (400, 200) is drawn at (100, 100).
        DrawIconEx(dc, position.x - int(iconInfo.xHotspot) - originX,
                   position.y - int(iconInfo.yHotspot) - originY, icon, 0, 0, 0, nullptr,
                   DI_NORMAL);
        if (iconInfo.hbmMask)
            DeleteObject(iconInfo.hbmMask);
        if (iconInfo.hbmColor)
            DeleteObject(iconInfo.hbmColor);
    }
    DestroyIcon(icon);
}
