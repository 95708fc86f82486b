// The tray icon on Windows: Shell_NotifyIconW with its tooltip, two-item menu and balloon.

#pragma once

#include "platform/windows/win32_window.h"
#include "tray/tray_icon.h"

#include <functional>
#include <memory>
#include <string>
#include <type_traits>

#include "platform/windows/windows_api.h"

namespace zorvend {

// The notification-area icon through Shell_NotifyIconW, with its tooltip and
// the two-item menu that the right button's release opens. A hidden window
// of its own receives the icon's notifications (WM_USER + 1), the menu's
// commands and "TaskbarCreated", after which a visible icon is added again.
class Win32TrayIcon final : public TrayIcon {
public:
    Win32TrayIcon(HICON icon, std::function<void()> onTakeShot, std::function<void()> onExit);
    ~Win32TrayIcon() override;
    Win32TrayIcon(const Win32TrayIcon&) = delete;
    Win32TrayIcon& operator=(const Win32TrayIcon&) = delete;

    // Throws "Cannot create shell notification icon" or "Cannot remove shell
    // notification icon" when the shell refuses.
    void SetVisible(bool visible) override;
    // A balloon of the icon (NIF_INFO) with the warning icon.
    void ShowMessage(const std::string& title, const std::string& text) override;

    HWND Window() const { return window_.Handle(); }

private:
    bool Notify(DWORD action) const;
    void OpenMenu();

    struct MenuDeleter {
        void operator()(HMENU menu) const { DestroyMenu(menu); }
    };

    HiddenWindow window_{L""};
    HICON icon_;
    std::unique_ptr<std::remove_pointer_t<HMENU>, MenuDeleter> menu_;
    bool visible_ = false;
};

} // namespace zorvend
