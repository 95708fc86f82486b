// The system-wide hotkey Alt+P as the tray controller registers it.

#pragma once

namespace zorvend {

// The system-wide hotkey Alt+P. Its presses reach TrayController::OnTrigger.
class Hotkey {
public:
    virtual ~Hotkey() = default;
    // False when the key cannot be had, for example because another program holds it.
    virtual bool Register() = 0;
    // Safe to call when not registered.
    virtual void Unregister() = 0;
};

} // namespace zorvend
