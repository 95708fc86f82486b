// The tray icon on Windows: Shell_NotifyIconW with its tooltip, two-item menu and balloon.

#include "platform/windows/win32_tray_icon.h"

#include "core/fixed_behaviour.h"
#include "platform/windows/win32_text.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>

#include <shellapi.h>

namespace zorvend {
namespace {

constexpr UINT kIconMessage = WM_USER + 1;
constexpr UINT kIconId = 1;
constexpr UINT_PTR kTakeShotCommand = 1;
constexpr UINT_PTR kExitCommand = 2;

// What names the icon in every Shell_NotifyIconW call.
NOTIFYICONDATAW IconData(HWND window)
{
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof(data);
    data.hWnd = window;
    data.uID = kIconId;
    return data;
}

// Copies as much of `text` as fits into `field` with its terminating NUL,
// never half of a surrogate pair.
template <std::size_t N> void CopyText(const std::wstring& text, wchar_t (&field)[N])
{
    std::size_t kept = std::min(text.size(), N - 1);
    if (kept < text.size() && kept > 0 && IS_HIGH_SURROGATE(text[kept - 1]))
        --kept;
    std::copy_n(text.begin(), kept, field);
    field[kept] = L'\0';
}

} // namespace

Win32TrayIcon::Win32TrayIcon(HICON icon, std::function<void()> onTakeShot, std::function<void()> onExit)
    : icon_(icon), menu_(CreatePopupMenu())
{
    if (!menu_)
        throw std::runtime_error(SystemMessage(GetLastError()));
    AppendMenuW(menu_.get(), MF_STRING, kTakeShotCommand, WideFromUtf8(kTakeScreenshotCaption).c_str());
    AppendMenuW(menu_.get(), MF_STRING, kExitCommand, WideFromUtf8(kExitCaption).c_str());

    window_.On(kIconMessage, [this](WPARAM, LPARAM lParam) {
        // Only the right button's release does anything.
        if (LOWORD(lParam) == WM_RBUTTONUP)
            OpenMenu();
        return LRESULT{0};
    });
    window_.On(WM_COMMAND, [onTakeShot = std::move(onTakeShot), onExit = std::move(onExit)](WPARAM wParam, LPARAM) {
        if (LOWORD(wParam) == kTakeShotCommand)
            onTakeShot();
        else if (LOWORD(wParam) == kExitCommand)
            onExit();
        return LRESULT{0};
    });
    // The shell was restarted and has forgotten the icon.
    window_.On(RegisterWindowMessageW(L"TaskbarCreated"), [this](WPARAM, LPARAM) {
        if (visible_)
            Notify(NIM_ADD);
        return LRESULT{0};
    });
    window_.On(WM_QUERYENDSESSION, [](WPARAM, LPARAM) { return LRESULT{1}; });
    window_.On(WM_ENDSESSION, [this](WPARAM ending, LPARAM) {
        if (ending && visible_)
            Notify(NIM_DELETE);
        return LRESULT{0};
    });
}

Win32TrayIcon::~Win32TrayIcon()
{
    if (visible_)
        Notify(NIM_DELETE);
}

void Win32TrayIcon::SetVisible(bool visible)
{
    if (visible == visible_)
        return;
    if (!Notify(visible ? NIM_ADD : NIM_DELETE))
        throw std::runtime_error(visible ? kTrayIconCreateFailedText : kTrayIconRemoveFailedText);
    visible_ = visible;
}

bool Win32TrayIcon::Notify(DWORD action) const
{
    NOTIFYICONDATAW data = IconData(window_.Handle());
    if (action == NIM_ADD) {
        data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
        data.uCallbackMessage = kIconMessage;
        data.hIcon = icon_;
        // The tooltip holds 127 characters and its terminating NUL.
        CopyText(WideFromUtf8(kTrayTooltip), data.szTip);
    }
    return Shell_NotifyIconW(action, &data) != 0;
}

void Win32TrayIcon::ShowMessage(const std::string& title, const std::string& text)
{
    if (!visible_)
        return;
    NOTIFYICONDATAW data = IconData(window_.Handle());
    data.uFlags = NIF_INFO;
    CopyText(WideFromUtf8(title), data.szInfoTitle);
    CopyText(WideFromUtf8(text), data.szInfo);
    data.dwInfoFlags = NIIF_WARNING;
    data.uTimeout = static_cast<UINT>(kNotSavedNoticeTime.count());
    // A shell that has lost the icon shows nothing; the capture's failure
    // is on standard error all the same.
    Shell_NotifyIconW(NIM_MODIFY, &data);
}

void Win32TrayIcon::OpenMenu()
{
    POINT pointer{};
    GetCursorPos(&pointer);
    // Without the foreground the menu would not close when the user clicks
    // elsewhere.
    SetForegroundWindow(window_.Handle());
    // Whatever is queued (a hotkey, a tick, a mouse event) is handled before
    // the menu opens; a quit request is put back for the main loop.
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    TrackPopupMenu(menu_.get(), TPM_LEFTALIGN | TPM_RIGHTBUTTON, pointer.x, pointer.y, 0, window_.Handle(), nullptr);
    // The menu closes properly when the next click goes elsewhere.
    PostMessageW(window_.Handle(), WM_NULL, 0, 0);
}

} // namespace zorvend
