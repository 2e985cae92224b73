/*
 * Moves a device-independent bitmap between a byte vector and the clipboard's CF_DIB format
 * through global memory. Writing copies the bytes into a movable block, opens the clipboard
 * (retrying while it is busy), empties it and hands the block over. Reading locks the clipboard's
 * block and copies it out. Once the clipboard has been opened, each path closes it before
 * returning.
 */
#include "platform/win/WinClipboard.h"

#include <windows.h>

#include <cstring>

namespace {
// Another program may hold the clipboard for a moment: a few attempts, each after the
// others had a turn.
bool openClipboard()
{
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (OpenClipboard(nullptr))
            return true;
        // Sleep(0) gives up the rest of the time slice so the holder can close the clipboard;
        // after ten failures the attempt is abandoned.
        Sleep(0);
    }
    return false;
}
} // namespace

bool WinClipboard::setDib(const std::vector<std::uint8_t> &dib)
{
    // Anything shorter than the header cannot be a bitmap: 39 bytes against the 40-byte
    // BITMAPINFOHEADER are refused.
    if (dib.size() < sizeof(BITMAPINFOHEADER))
        return false;
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, dib.size());
    if (!memory)
        return false;
    void *target = GlobalLock(memory);
    if (!target) {
        GlobalFree(memory);
        return false;
    }
    std::memcpy(target, dib.data(), dib.size());
    GlobalUnlock(memory);
    if (!openClipboard()) {
        GlobalFree(memory);
        return false;
    }
    // Emptying makes this process the clipboard's owner and drops every other format, so only the
    // bitmap remains.
    EmptyClipboard();
    // On success the clipboard owns the memory.
    const bool set = SetClipboardData(CF_DIB, memory) != nullptr;
    CloseClipboard();
    // Only a refused handover leaves the block ours to free.
    if (!set)
        GlobalFree(memory);
    return set;
}

std::vector<std::uint8_t> WinClipboard::dib()
{
    std::vector<std::uint8_t> bytes;
    if (!IsClipboardFormatAvailable(CF_DIB) || !openClipboard())
        return bytes;
    if (HANDLE memory = GetClipboardData(CF_DIB)) {
        if (const void *source = GlobalLock(memory)) {
            const auto *begin = static_cast<const std::uint8_t *>(source);
            // GlobalSize reports the block's size, which may be larger than the bytes first
            // written, so padding can follow the bitmap.
            bytes.assign(begin, begin + GlobalSize(memory));
            GlobalUnlock(memory);
        }
    }
    CloseClipboard();
    return bytes;
}
