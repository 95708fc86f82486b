// The program's hidden Win32 windows, which receive the tray icon's, hotkey's and timer's messages.

#include "platform/windows/win32_window.h"

#include "platform/windows/win32_text.h"

#include <stdexcept>

namespace zorvend {

HiddenWindow::HiddenWindow(const wchar_t* caption, const wchar_t* className)
{
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = Procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = className;
    RegisterClassW(&windowClass); // a second window finds the class registered
    window_ = CreateWindowExW(0, className, caption, WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, windowClass.hInstance,
                              this);
    if (window_ == nullptr)
        throw std::runtime_error(SystemMessage(GetLastError()));
}

HiddenWindow::~HiddenWindow()
{
    // No handler may run once the members are going.
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
}

LRESULT CALLBACK HiddenWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<HiddenWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self != nullptr) {
        const auto found = self->handlers_.find(message);
        if (found != self->handlers_.end())
            return found->second(wParam, lParam);
    }
    // The default would destroy the window.
    if (message == WM_CLOSE)
        return 0;
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace zorvend
