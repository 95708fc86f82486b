// Alt+P on Windows: RegisterHotKey on a hidden window, each WM_HOTKEY a press.

#pragma once

#include "platform/windows/win32_window.h"
#include "tray/hotkey.h"

#include <functional>

namespace zorvend {

// Alt+P through RegisterHotKey on a hidden window; each WM_HOTKEY with this
// hotkey's identifier that reaches the window is a press.
class Win32Hotkey final : public Hotkey {
public:
    // The identifier Alt+P is registered with.
    static constexpr int kId = 1;

    Win32Hotkey(HiddenWindow& window, std::function<void()> onPress);
    bool Register() override;
    void Unregister() override;

private:
    HiddenWindow& window_;
};

} // namespace zorvend
