// The Windows layer on a real Win32 implementation (wine on a private X display): plain
// Win32 code, built with MinGW-w64 and without the toolkit.
#include "WinCheck.h"

#include "platform/win/WinClipboard.h"
#include "platform/win/WinHotkeyWindow.h"
#include "platform/win/WinLibrary.h"
#include "platform/win/WinRandom.h"
#include "platform/win/WinRunKey.h"
#include "platform/win/WinScreenCopy.h"
#include "platform/win/WinSystem.h"
#include "platform/win/WinWindowRect.h"

#include <cstring>
#include <set>
#include <string>

namespace {

// A window painted in four known colours, one per quadrant.
class PatternWindow
{
public:
    static constexpr COLORREF Colours[4] = {RGB(220, 20, 60), RGB(30, 160, 70), RGB(40, 80, 200),
                                            RGB(250, 240, 100)};

    PatternWindow(int x, int y, int width, int height, DWORD style = WS_POPUP)
    {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = &PatternWindow::procedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"PatternWindow";
        windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        RegisterClassW(&windowClass);
        hwnd = CreateWindowExW(WS_EX_TOPMOST, L"PatternWindow", L"pattern", style, x, y, width,
                               height, nullptr, nullptr, windowClass.hInstance, nullptr);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        ShowWindow(hwnd, SW_SHOW);
        UpdateWindow(hwnd);
        SetForegroundWindow(hwnd);
    }
    ~PatternWindow() { DestroyWindow(hwnd); }

    HWND hwnd = nullptr;
    int paints = 0;

    // The colour of a point given relative to the window's client area.
    static COLORREF expected(int x, int y, int width, int height)
    {
        return Colours[(y >= height / 2 ? 2 : 0) + (x >= width / 2 ? 1 : 0)];
    }

private:
    static LRESULT CALLBACK procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == WM_PAINT) {
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(hwnd, &paint);
            RECT client;
            GetClientRect(hwnd, &client);
            const int w = client.right, h = client.bottom;
            const RECT quadrants[4] = {{0, 0, w / 2, h / 2},
                                       {w / 2, 0, w, h / 2},
                                       {0, h / 2, w / 2, h},
                                       {w / 2, h / 2, w, h}};
            for (int i = 0; i < 4; ++i) {
                HBRUSH brush = CreateSolidBrush(Colours[i]);
                FillRect(dc, &quadrants[i], brush);
                DeleteObject(brush);
            }
            EndPaint(hwnd, &paint);
            if (auto *self =
                    reinterpret_cast<PatternWindow *>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)))
                ++self->paints;
            return 0;
        }
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
};

std::uint32_t argb(COLORREF colour)
{
    return 0xff000000u | (std::uint32_t(GetRValue(colour)) << 16) |
           (std::uint32_t(GetGValue(colour)) << 8) | GetBValue(colour);
}

// Counts the pixels of a copy that differ from the pattern.
int differences(const WinScreenCopy::Pixels &pixels)
{
    int count = 0;
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x)
            if (pixels.data[std::size_t(y) * pixels.width + x] !=
                argb(PatternWindow::expected(x, y, pixels.width, pixels.height)))
                ++count;
    return count;
}

void screenCopy()
{
    const int X = 60, Y = 50, W = 240, H = 160;
    PatternWindow window(X, Y, W, H);
    CHECK(wincheck::waitFor([&] { return window.paints > 0; }));
    SetCursorPos(X + W + 100, Y + H + 100); // away from the window

    // Pixels settle once the window is on the X screen; the copy waits for them.
    WinScreenCopy::Pixels plain;
    CHECK(wincheck::waitFor([&] {
        return WinScreenCopy::copy(nullptr, X, Y, W, H, false, plain) && differences(plain) == 0;
    }));
    CHECK(plain.width == W && plain.height == H);
    CHECK(plain.data.size() == std::size_t(W) * H);
    CHECK(differences(plain) == 0);

    // The cursor over the window's first quadrant: drawn with its tip (the arrow's hot
    // spot) at the cursor position, and only when asked for.
    const int cx = X + 50, cy = Y + 30;
    SetCursorPos(cx, cy);
    POINT at{};
    CHECK(wincheck::waitFor([&] { return GetCursorPos(&at) && at.x == cx && at.y == cy; }));
    WinScreenCopy::Pixels withCursor, without;
    CHECK(WinScreenCopy::copy(nullptr, X, Y, W, H, true, withCursor));
    CHECK(WinScreenCopy::copy(nullptr, X, Y, W, H, false, without));
    CHECK(differences(without) == 0);
    const int changed = differences(withCursor);
    CHECK(changed > 20 && changed < 32 * 32);
    // Every changed pixel lies in the cursor's box, which starts at its tip.
    int outside = 0, atTip = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const bool differs = withCursor.data[std::size_t(y) * W + x] !=
                                 argb(PatternWindow::expected(x, y, W, H));
            if (!differs)
                continue;
            const int dx = x - (cx - X), dy = y - (cy - Y);
            if (dx < 0 || dy < 0 || dx >= 32 || dy >= 32)
                ++outside;
            if (dx >= 0 && dy >= 0 && dx < 3 && dy < 3)
                ++atTip;
        }
    CHECK(outside == 0);
    CHECK(atTip > 0);

    // A rectangle in another place of the desktop window: offset applies to the cursor.
    WinScreenCopy::Pixels part;
    CHECK(WinScreenCopy::copy(nullptr, X + W / 2, Y + H / 2, W / 2, H / 2, false, part));
    CHECK(part.width == W / 2 && part.data[0] == argb(PatternWindow::Colours[3]));

    // Failures are reported, never an empty "success".
    WinScreenCopy::Pixels none;
    CHECK(!WinScreenCopy::copy(nullptr, X, Y, 0, H, false, none));
    CHECK(!WinScreenCopy::copy(nullptr, X, Y, W, -1, false, none));
    CHECK(!WinScreenCopy::copy(nullptr, 0, 0, 1 << 20, 1 << 20, false, none));
    CHECK(none.data.empty() && none.width == 0);
}

void windowBounds()
{
    PatternWindow window(120, 90, 200, 150, WS_OVERLAPPEDWINDOW);
    CHECK(wincheck::waitFor([&] { return window.paints > 0; }));
    SetForegroundWindow(window.hwnd);
    CHECK(wincheck::waitFor([&] { return GetForegroundWindow() == window.hwnd; }));
    RECT expected{};
    GetWindowRect(window.hwnd, &expected);
    const RECT bounds = WinWindowRect::foreground();
    // The desktop window manager's bounds are missing under wine: the window rectangle.
    CHECK(std::memcmp(&bounds, &expected, sizeof(RECT)) == 0);
    CHECK(bounds.right - bounds.left >= 200 && bounds.bottom - bounds.top >= 150);

    // Maximised, the borders hanging over the screen's edges are cut off.
    ShowWindow(window.hwnd, SW_MAXIMIZE);
    CHECK(wincheck::waitFor([&] { return IsZoomed(window.hwnd) != FALSE; }));
    const RECT maximised = WinWindowRect::of(window.hwnd);
    const int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
    CHECK(maximised.left >= 0 && maximised.top >= 0);
    CHECK(maximised.right <= screenW && maximised.bottom <= screenH);
    CHECK(maximised.right - maximised.left > screenW / 2);
}

void press(std::initializer_list<WORD> keys)
{
    INPUT inputs[8]{};
    UINT n = 0;
    for (WORD key : keys) {
        inputs[n].type = INPUT_KEYBOARD;
        inputs[n++].ki.wVk = key;
    }
    for (auto key = keys.end(); key != keys.begin();) {
        inputs[n].type = INPUT_KEYBOARD;
        inputs[n].ki.wVk = *--key;
        inputs[n++].ki.dwFlags = KEYEVENTF_KEYUP;
    }
    SendInput(n, inputs, sizeof(INPUT));
}

void hotkeys()
{
    WinHotkeyWindow hotkeys;
    CHECK(hotkeys.window() != nullptr);
    int screen = 0, del = 0;
    // Ctrl+Print and Delete: with ids made of key XOR modifiers both would be 46.
    const int screenId = hotkeys.add(MOD_CONTROL, VK_SNAPSHOT, [&] { ++screen; });
    const int deleteId = hotkeys.add(0, VK_DELETE, [&] { ++del; });
    CHECK(screenId > 0 && deleteId > 0 && screenId != deleteId);

    press({VK_DELETE});
    CHECK(wincheck::waitFor([&] { return del == 1; }));
    press({VK_CONTROL, VK_SNAPSHOT});
    CHECK(wincheck::waitFor([&] { return screen == 1; }));
    CHECK(del == 1);

    // Keys that are taken cannot be registered twice.
    WinHotkeyWindow other;
    SetLastError(0);
    CHECK(other.add(0, VK_DELETE, [] {}) == 0);
    CHECK(GetLastError() == ERROR_HOTKEY_ALREADY_REGISTERED);
    CHECK(other.add(0, 0, [] {}) == 0);
    // Removed, they are free again.
    hotkeys.remove(deleteId);
    CHECK(other.add(0, VK_DELETE, [] {}) > 0);

    // A modal loop knows nothing of the hotkeys, yet dispatches them to their window: the
    // hotkey closes the message box it fired in.
    int modal = 0;
    const int modalId = hotkeys.add(MOD_CONTROL | MOD_ALT, VK_F9, [&] {
        ++modal;
        if (HWND box = FindWindowW(nullptr, L"modal loop"))
            PostMessageW(box, WM_CLOSE, 0, 0);
    });
    CHECK(modalId > 0);
    // The keys go in first; they wait in the queue until the box's loop runs.
    press({VK_CONTROL, VK_MENU, VK_F9});
    // Should the hotkey never arrive, a timer ends the box so that the check fails.
    const UINT_PTR guard = SetTimer(nullptr, 0, 15000, [](HWND, UINT, UINT_PTR, DWORD) {
        if (HWND box = FindWindowW(nullptr, L"modal loop"))
            PostMessageW(box, WM_CLOSE, 0, 0);
    });
    MessageBoxW(nullptr, L"waiting for the hotkey", L"modal loop", MB_OK);
    KillTimer(nullptr, guard);
    CHECK(modal == 1);
}

void runKey()
{
    const std::wstring name = L"VistrelleWineTest";
    const std::wstring command = L"\"C:\\Program Files\\Vistrelle\\vistrelle.exe\" -exec";
    CHECK(WinRunKey::set(name, command));
    CHECK(WinRunKey::value(name) == command);
    CHECK(WinRunKey::set(name, L"x"));
    CHECK(WinRunKey::value(name) == L"x");
    CHECK(WinRunKey::remove(name));
    CHECK(WinRunKey::value(name).empty());
    CHECK(WinRunKey::remove(name)); // already gone
}

void clipboard()
{
    // A 3×2 top-down 32-bit bitmap.
    const std::uint32_t pixels[6] = {0x00ff0000, 0x0000ff00, 0x000000ff,
                                     0x00ffffff, 0x00000000, 0x00123456};
    BITMAPINFOHEADER header{};
    header.biSize = sizeof(header);
    header.biWidth = 3;
    header.biHeight = -2;
    header.biPlanes = 1;
    header.biBitCount = 32;
    header.biCompression = BI_RGB;
    header.biSizeImage = sizeof(pixels);
    std::vector<std::uint8_t> dib(sizeof(header) + sizeof(pixels));
    std::memcpy(dib.data(), &header, sizeof(header));
    std::memcpy(dib.data() + sizeof(header), pixels, sizeof(pixels));

    CHECK(WinClipboard::setDib(dib));
    const std::vector<std::uint8_t> back = WinClipboard::dib();
    CHECK(back.size() >= dib.size());
    if (back.size() >= dib.size()) {
        BITMAPINFOHEADER read{};
        std::memcpy(&read, back.data(), sizeof(read));
        CHECK(read.biWidth == 3 && read.biHeight == -2 && read.biBitCount == 32);
        CHECK(std::memcmp(back.data() + read.biSize, pixels, sizeof(pixels)) == 0);
    }
    CHECK(!WinClipboard::setDib(std::vector<std::uint8_t>(10)));

    // Text on the clipboard is no image.
    if (OpenClipboard(nullptr)) {
        EmptyClipboard();
        HGLOBAL text = GlobalAlloc(GMEM_MOVEABLE, 4 * sizeof(wchar_t));
        std::memcpy(GlobalLock(text), L"abc", 4 * sizeof(wchar_t));
        GlobalUnlock(text);
        SetClipboardData(CF_UNICODETEXT, text);
        CloseClipboard();
    }
    CHECK(WinClipboard::dib().empty());
}

void secureRandom()
{
    std::set<std::uint64_t> seen;
    bool high = false, low = false;
    for (int i = 0; i < 64; ++i) {
        const std::uint64_t value = WinRandom::generate();
        seen.insert(value);
        high = high || (value >> 32) != 0;
        low = low || (value & 0xffffffffu) != 0;
    }
    CHECK(seen.size() == 64);
    CHECK(high && low);
}

void system()
{
    unsigned long major = 0, minor = 0;
    CHECK(WinSystem::version(&major, &minor));
    CHECK(major >= 6);
    CHECK(!WinSystem::userName().empty());

    // System libraries come from the system folder only: a DLL placed beside the program
    // is found by a plain LoadLibraryW and never by the layer.
    CHECK(WinLibrary::system(L"dwmapi.dll") != nullptr);
    HMODULE planted = LoadLibraryW(L"planted.dll");
    CHECK(planted != nullptr);
    if (planted)
        FreeLibrary(planted);
    CHECK(WinLibrary::system(L"planted.dll") == nullptr);
    using Answer = int (*)();
    CHECK(WinLibrary::entry<Answer>(nullptr, "answer") == nullptr);
    CHECK(WinLibrary::entry<Answer>(WinLibrary::system(L"kernel32.dll"), "NoSuchEntry") == nullptr);
}

struct Case
{
    const char *name;
    void (*run)();
};
const Case Cases[] = {{"screenCopy", screenCopy}, {"windowBounds", windowBounds},
                      {"hotkeys", hotkeys},       {"runKey", runKey},
                      {"clipboard", clipboard},   {"secureRandom", secureRandom},
                      {"system", system}};

} // namespace

int main(int argc, char **argv)
{
    SetProcessDPIAware();
    int ran = 0;
    for (const Case &c : Cases) {
        bool wanted = argc < 2;
        for (int i = 1; i < argc; ++i)
            wanted = wanted || std::strcmp(argv[i], c.name) == 0;
        if (!wanted)
            continue;
        const int before = wincheck::failures();
        c.run();
        std::printf("%s: %s\n", wincheck::failures() == before ? "PASS" : "FAIL", c.name);
        std::fflush(stdout);
        ++ran;
    }
    if (ran == 0) {
        std::printf("no such case\n");
        return 2;
    }
    return wincheck::failures() == 0 ? 0 : 1;
}
