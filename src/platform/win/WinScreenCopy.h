#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

// Copies screen pixels with GDI.
class WinScreenCopy
{
public:
    // Opaque 32-bit pixels 0xffRRGGBB, the top row first.
    struct Pixels
    {
        int width = 0;
        int height = 0;
        std::vector<std::uint32_t> data;
    };

    // The pixels of the rectangle (x, y, width, height) in the coordinates of `window`
    // (the desktop when null), layered windows included, with the mouse cursor drawn in
    // when `cursor` is set. False when the rectangle is empty or GDI cannot copy it (a
    // bitmap of that size cannot be made, the pixels cannot be read).
    static bool copy(HWND window, int x, int y, int width, int height, bool cursor, Pixels &pixels);

    // Draws the cursor into the context where it lies relative to the rectangle's corner
    // (originX, originY); nothing when it is hidden.
    static void drawCursor(HDC dc, int originX, int originY);
};
