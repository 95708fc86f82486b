// The program's hidden Win32 windows, which receive the tray icon's, hotkey's and timer's messages.

#pragma once

#include <functional>
#include <map>

#include "platform/windows/windows_api.h"

namespace zorvend {

// The class of the program's hidden windows, that of its application
// window, the one that hears of settings changes and of the session's end,
// and that of its clipboard's owner.
inline constexpr wchar_t kHiddenWindowClass[] = L"ZorvendHiddenWindow";
inline constexpr wchar_t kApplicationWindowClass[] = L"ZorvendApplication";
// The class of the window that owns the clipboard while it holds a screenshot.
inline constexpr wchar_t kClipboardWindowClass[] = L"ZorvendClipboard";

// A top-level window that is never shown, for the messages of the tray
// icon, the hotkey and the timer. Top-level rather than message-only, so
// that broadcasts such as "TaskbarCreated" and WM_SETTINGCHANGE reach it.
// A close request (WM_CLOSE) runs the window's handler for it, if it has
// one, and never destroys the window: its owner lives on and needs it.
class HiddenWindow {
public:
    using Handler = std::function<LRESULT(WPARAM, LPARAM)>;

    // The window class names the window's role for other programs that look
    // for it, such as an installer that asks a running copy to close.
    explicit HiddenWindow(const wchar_t* caption, const wchar_t* className = kHiddenWindowClass);
    ~HiddenWindow();
    HiddenWindow(const HiddenWindow&) = delete;
    HiddenWindow& operator=(const HiddenWindow&) = delete;

    HWND Handle() const { return window_; }
    // Runs `handler` for `message` from now on, in place of any before it.
    void On(UINT message, Handler handler) { handlers_[message] = std::move(handler); }

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HWND window_ = nullptr;
    std::map<UINT, Handler> handlers_;
};

} // namespace zorvend
