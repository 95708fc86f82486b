// The overlay's Win32 window: a layered pop-up, white at 150 of 255, the colour key see-through.

#include "platform/windows/win32_overlay_window.h"

#include "core/fixed_behaviour.h"
#include "overlay/layering.h"
#include "overlay/selection_overlay.h"
#include "platform/windows/win32_text.h"

#include <memory>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace zorvend {
namespace {

constexpr wchar_t kClassName[] = L"ZorvendSelectionOverlay";

// Signed client coordinates: positions outside the window arrive while the
// mouse is captured.
std::int32_t X(LPARAM lParam) { return static_cast<short>(LOWORD(lParam)); }
std::int32_t Y(LPARAM lParam) { return static_cast<short>(HIWORD(lParam)); }

using SetLayeredWindowAttributesFunction = BOOL(WINAPI*)(HWND, COLORREF, BYTE, DWORD);

// Looked up by name: where the system has none, the overlay is opaque.
SetLayeredWindowAttributesFunction FindSetLayeredWindowAttributes()
{
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    if (user32 == nullptr)
        return nullptr;
    return reinterpret_cast<SetLayeredWindowAttributesFunction>(
        reinterpret_cast<void*>(GetProcAddress(user32, "SetLayeredWindowAttributes")));
}

// Waits for the desktop compositor to show what was drawn, where there is one.
void FlushComposition()
{
    using DwmFlushFunction = HRESULT(WINAPI*)();
    static const auto dwmFlush = [] {
        HMODULE dwm = LoadLibraryW(L"dwmapi.dll");
        return dwm == nullptr ? nullptr
                              : reinterpret_cast<DwmFlushFunction>(
                                    reinterpret_cast<void*>(GetProcAddress(dwm, "DwmFlush")));
    }();
    if (dwmFlush != nullptr)
        dwmFlush();
}

struct DcDeleter {
    void operator()(HDC dc) const { DeleteDC(dc); }
};
struct ObjectDeleter {
    void operator()(HGDIOBJ object) const { DeleteObject(object); }
};

} // namespace

Win32OverlayWindow::~Win32OverlayWindow()
{
    if (window_ != nullptr) {
        SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        DestroyWindow(window_);
    }
}

void Win32OverlayWindow::Create(SelectionOverlay& overlay)
{
    overlay_ = &overlay;
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = Procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_CROSS);
    windowClass.hIcon = LoadIconW(windowClass.hInstance, L"MAINICON");
    windowClass.lpszClassName = kClassName;
    RegisterClassW(&windowClass);

    const auto setLayered = FindSetLayeredWindowAttributes();
    const DWORD layered = setLayered != nullptr ? WS_EX_LAYERED : 0;
    window_ = CreateWindowExW(WS_EX_APPWINDOW | layered, kClassName, WideFromUtf8(kOverlayTitle).c_str(), WS_POPUP, 0,
                              0, overlay.Width(), overlay.Height(), nullptr, nullptr, windowClass.hInstance, this);
    if (window_ == nullptr)
        throw std::runtime_error(SystemMessage(GetLastError()));
    if (setLayered != nullptr) {
        const COLORREF key = RGB(kColorKey >> 16 & 0xFF, kColorKey >> 8 & 0xFF, kColorKey & 0xFF);
        setLayered(window_, key, kOverlayOpacity, LWA_COLORKEY | LWA_ALPHA);
    }
}

void Win32OverlayWindow::Invalidate(const Rect& area)
{
    if (window_ == nullptr || area.Width <= 0 || area.Height <= 0)
        return;
    const RECT rect{area.Left, area.Top, area.Left + area.Width, area.Top + area.Height};
    InvalidateRect(window_, &rect, FALSE);
}

void Win32OverlayWindow::PaintNow()
{
    if (window_ == nullptr)
        return;
    UpdateWindow(window_);
    GdiFlush();
    // Wine hands a window's pixels (and the shape its colour key makes) to
    // the X server when the thread waits for messages; a wait of no time
    // does that and returns at once, here as on Windows.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 0, QS_ALLINPUT);
    FlushComposition();
}

void Win32OverlayWindow::Show()
{
    ShowWindow(window_, ShowCommand());
    UpdateWindow(window_);
}

int Win32OverlayWindow::ShowCommand()
{
    if (!std::exchange(shown_, true) &&
        (firstShowCommand_ == SW_SHOWMAXIMIZED || firstShowCommand_ == SW_SHOWMINNOACTIVE))
        return firstShowCommand_;
    // A hidden window keeps the state it was hidden in.
    if (IsIconic(window_))
        return SW_SHOWMINNOACTIVE;
    if (IsZoomed(window_))
        return SW_SHOWMAXIMIZED;
    return SW_SHOWNORMAL;
}

void Win32OverlayWindow::Hide() { ShowWindow(window_, SW_HIDE); }

LRESULT CALLBACK Win32OverlayWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto* creator = static_cast<Win32OverlayWindow*>(reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpCreateParams);
        creator->window_ = window; // messages come before CreateWindowExW returns
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creator));
    }
    auto* self = reinterpret_cast<Win32OverlayWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr || self->overlay_ == nullptr)
        return DefWindowProcW(window, message, wParam, lParam);
    return self->OnMessage(message, wParam, lParam);
}

LRESULT Win32OverlayWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    SelectionOverlay& overlay = *overlay_;
    switch (message) {
    case WM_ERASEBKGND:
        return 1; // the paint covers every pixel
    case WM_PAINT:
        Paint();
        return 0;
    case WM_LBUTTONDOWN:
        // The left button captures the mouse: moves and the release arrive
        // wherever the pointer goes.
        SetCapture(window_);
        GuardHandler([&] { overlay.MouseDown(MouseButton::Left, X(lParam), Y(lParam)); });
        return 0;
    case WM_RBUTTONDOWN:
        GuardHandler([&] { overlay.MouseDown(MouseButton::Right, X(lParam), Y(lParam)); });
        return 0;
    case WM_MBUTTONDOWN:
        GuardHandler([&] { overlay.MouseDown(MouseButton::Middle, X(lParam), Y(lParam)); });
        return 0;
    case WM_MOUSEMOVE:
        GuardHandler([&] { overlay.MouseMove(X(lParam), Y(lParam)); });
        return 0;
    case WM_LBUTTONUP:
        // The mouse goes before the release is handled, so the capture
        // sequence it may run holds none; the release still goes where the
        // press went, and the overlay lets its own capture go as it handles it.
        if (GetCapture() == window_) {
            releasingMouse_ = true;
            ReleaseCapture();
            releasingMouse_ = false;
        }
        GuardHandler([&] { overlay.MouseUp(MouseButton::Left, X(lParam), Y(lParam)); });
        return 0;
    case WM_RBUTTONUP:
        GuardHandler([&] { overlay.MouseUp(MouseButton::Right, X(lParam), Y(lParam)); });
        return 0;
    case WM_MBUTTONUP:
        GuardHandler([&] { overlay.MouseUp(MouseButton::Middle, X(lParam), Y(lParam)); });
        return 0;
    case WM_CAPTURECHANGED:
        if (!releasingMouse_ && reinterpret_cast<HWND>(lParam) != window_)
            overlay.MouseCaptureLost();
        return 0;
    case WM_CLOSE:
        if (OnCloseRequest)
            OnCloseRequest();
        return 0;
    default:
        return DefWindowProcW(window_, message, wParam, lParam);
    }
}

void Win32OverlayWindow::Paint()
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window_, &paint);
    const int width = paint.rcPaint.right - paint.rcPaint.left;
    const int height = paint.rcPaint.bottom - paint.rcPaint.top;
    if (dc != nullptr && width > 0 && height > 0) {
        // The overlay paints 0x00RRGGBB pixels, which is a 32-bit DIB's BGRX.
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        const std::unique_ptr<std::remove_pointer_t<HBITMAP>, ObjectDeleter> bitmap(
            CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
        const std::unique_ptr<std::remove_pointer_t<HDC>, DcDeleter> memory(CreateCompatibleDC(dc));
        if (bitmap && memory) {
            const HGDIOBJ old = SelectObject(memory.get(), bitmap.get());
            const Canvas canvas{Rect{paint.rcPaint.left, paint.rcPaint.top, width, height},
                                static_cast<std::uint32_t*>(bits), width};
            overlay_->Paint(canvas);
            GdiFlush();
            BitBlt(dc, paint.rcPaint.left, paint.rcPaint.top, width, height, memory.get(), 0, 0, SRCCOPY);
            SelectObject(memory.get(), old);
        }
    }
    EndPaint(window_, &paint);
}

} // namespace zorvend
