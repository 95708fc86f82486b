// The Windows screen grab: the primary display's size, and its pixels by BitBlt with CAPTUREBLT.

#include "platform/windows/gdi_screen_source.h"

#include "core/errors.h"
#include "platform/windows/win32_text.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

#include "platform/windows/windows_api.h"

namespace zorvend {
namespace {

struct DcDeleter {
    void operator()(HDC dc) const { DeleteDC(dc); }
};
using OwnedDc = std::unique_ptr<std::remove_pointer_t<HDC>, DcDeleter>;

struct ObjectDeleter {
    void operator()(HGDIOBJ object) const { DeleteObject(object); }
};
using OwnedBitmap = std::unique_ptr<std::remove_pointer_t<HBITMAP>, ObjectDeleter>;

// Selects an object into a device context for one scope and puts the old one back.
class Selection {
public:
    Selection(HDC dc, HGDIOBJ object) : dc_(dc), old_(SelectObject(dc, object)) {}
    ~Selection() { SelectObject(dc_, old_); }
    Selection(const Selection&) = delete;
    Selection& operator=(const Selection&) = delete;

private:
    HDC dc_;
    HGDIOBJ old_;
};

[[noreturn]] void ThrowLastError()
{
    const DWORD error = GetLastError();
    if (error == ERROR_SUCCESS)
        throw OutOfResourcesError();
    throw OutOfResourcesError(SystemMessage(error));
}

} // namespace

DisplayInfo GdiScreenSource::PrimaryDisplay()
{
    // Physical pixels: the program declares per-monitor DPI awareness in its
    // manifest, so the system neither scales these metrics nor stretches the
    // overlay, and mouse positions and the copy use the same pixels.
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    if (width <= 0 || height <= 0)
        ThrowLastError();
    // The copy reads the pixels back as 32-bit BGRX whatever the display's
    // depth; GDI converts, so the held picture is always in that format.
    return {width, height, PixelFormat::Bgrx8888};
}

void GdiScreenSource::CopyRect(const DisplayInfo&, const Rect& area, Bitmap& target)
{
    if (area.Width <= 0 || area.Height <= 0)
        return;
    OwnedDc screen(CreateDCW(L"DISPLAY", nullptr, nullptr, nullptr));
    if (!screen)
        ThrowLastError();
    OwnedDc memory(CreateCompatibleDC(screen.get()));
    if (!memory)
        ThrowLastError();
    OwnedBitmap bitmap(CreateCompatibleBitmap(screen.get(), area.Width, area.Height));
    if (!bitmap)
        ThrowLastError();
    {
        const Selection selected(memory.get(), bitmap.get());
        // What lies beyond the screen stays white; CAPTUREBLT takes layered
        // windows, the overlay among them, along.
        const Rect screenArea{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        const int left = std::max(area.Left, screenArea.Left);
        const int top = std::max(area.Top, screenArea.Top);
        const int right = std::min(area.Left + area.Width, screenArea.Width);
        const int bottom = std::min(area.Top + area.Height, screenArea.Height);
        if (!PatBlt(memory.get(), 0, 0, area.Width, area.Height, WHITENESS))
            ThrowLastError();
        if (right > left && bottom > top &&
            !BitBlt(memory.get(), left - area.Left, top - area.Top, right - left, bottom - top, screen.get(), left,
                    top, SRCCOPY | CAPTUREBLT))
            ThrowLastError();
    }

    // Rows top to bottom, 32 bits per pixel: the bitmap's own layout when
    // its rows hold exactly the area.
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = area.Width;
    info.bmiHeader.biHeight = -area.Height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    const std::ptrdiff_t rowBytes = static_cast<std::ptrdiff_t>(area.Width) * 4;
    const bool direct = target.Stride() == rowBytes;
    std::vector<std::uint8_t> rows;
    if (!direct)
        rows.resize(static_cast<std::size_t>(rowBytes) * static_cast<std::size_t>(area.Height));
    std::uint8_t* pixels = direct ? target.Row(0) : rows.data();
    if (GetDIBits(memory.get(), bitmap.get(), 0, static_cast<UINT>(area.Height), pixels, &info, DIB_RGB_COLORS) !=
        area.Height)
        ThrowLastError();
    if (!direct)
        for (std::int32_t y = 0; y < area.Height; ++y)
            std::memcpy(target.Row(y), rows.data() + y * rowBytes, static_cast<std::size_t>(rowBytes));
}

} // namespace zorvend
