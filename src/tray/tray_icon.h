// The notification-area icon as the tray controller drives it, and its passing messages.

#pragma once

#include <string>

namespace zorvend {

// The notification-area icon with its tooltip and two-item menu, whose
// items run TrayController::OnTrigger and TrayController::OnExit.
class TrayIcon {
public:
    virtual ~TrayIcon() = default;
    // Adds the icon to, or removes it from, the notification area; throws
    // when that fails.
    virtual void SetVisible(bool visible) = 0;
    // Tells the user something in passing, without a box to dismiss: the
    // desktop's notification or a balloon by the icon, titled `title`.
    // Nothing while the icon is in no notification area.
    virtual void ShowMessage(const std::string& title, const std::string& text) = 0;
};

} // namespace zorvend
