#pragma once

#include <cstdint>
#include <vector>

// The clipboard's device-independent bitmap (CF_DIB): a BMP file without its 14-byte
// file header, as every Windows program reads images from the clipboard.
class WinClipboard
{
public:
    // Replaces the clipboard's contents with the bitmap; false when the clipboard cannot
    // be opened (another program holds it) or memory runs out.
    static bool setDib(const std::vector<std::uint8_t> &dib);
    // The clipboard's bitmap; empty when it holds none.
    static std::vector<std::uint8_t> dib();
};
