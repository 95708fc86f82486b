#pragma once

namespace zorvend {

// The notification-area icon with its tooltip and two-item menu, whose
// items run TrayController::OnTrigger and TrayController::OnExit.
class TrayIcon {
public:
    virtual ~TrayIcon() = default;
    // Adds the icon to, or removes it from, the notification area; throws
    // when that fails.
    virtual void SetVisible(bool visible) = 0;
};

} // namespace zorvend
