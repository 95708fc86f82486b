// Alt+P on Windows: RegisterHotKey on a hidden window, each WM_HOTKEY a press.

#include "platform/windows/win32_hotkey.h"

namespace zorvend {

Win32Hotkey::Win32Hotkey(HiddenWindow& window, std::function<void()> onPress) : window_(window)
{
    window_.On(WM_HOTKEY, [onPress = std::move(onPress)](WPARAM id, LPARAM) {
        if (static_cast<int>(id) == kId)
            onPress();
        return LRESULT{0};
    });
}

bool Win32Hotkey::Register() { return RegisterHotKey(window_.Handle(), kId, MOD_ALT, 'P') != 0; }

void Win32Hotkey::Unregister() { UnregisterHotKey(window_.Handle(), kId); }

} // namespace zorvend
