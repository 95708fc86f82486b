// The overlay's Win32 window: a layered pop-up, white at 150 of 255, the colour key see-through.

#pragma once

#include "overlay/overlay_window.h"

#include <functional>

#include "platform/windows/windows_api.h"

namespace zorvend {

class SelectionOverlay;

// The overlay's system window: a layered pop-up over the primary display,
// titled "Form4" with a taskbar button while shown, white at opacity 150 of
// 255 with the colour key RGB(0, 128, 128) fully transparent (opaque where
// the system has no layered-window attributes), the cross cursor, and no
// keyboard handling.
class Win32OverlayWindow final : public OverlayWindow {
public:
    Win32OverlayWindow() = default;
    ~Win32OverlayWindow() override;
    Win32OverlayWindow(const Win32OverlayWindow&) = delete;
    Win32OverlayWindow& operator=(const Win32OverlayWindow&) = delete;

    // Makes the window for `overlay`, hidden, at (0, 0) and of the
    // overlay's size; from then on it feeds the overlay the mouse events and
    // paints it.
    void Create(SelectionOverlay& overlay);
    // The window's state before its first show: maximized or minimized for
    // SW_SHOWMAXIMIZED or SW_SHOWMINNOACTIVE, the commands of a program
    // started maximized or minimized, else normal. Every show uses the
    // state the window has at that moment, as the user last left it.
    void SetStartState(int showCommand) { firstShowCommand_ = showCommand; }

    void Invalidate(const Rect& area) override;
    void PaintNow() override;
    void Show() override;
    void Hide() override;

    HWND Handle() const { return window_; }
    // Run on a close request (WM_CLOSE) for the window.
    std::function<void()> OnCloseRequest;
    // Runs each mouse handler, so that nothing escapes into the system's
    // callback.
    std::function<void(const std::function<void()>&)> GuardHandler = [](const std::function<void()>& handler) {
        handler();
    };

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void Paint();
    int ShowCommand();

    SelectionOverlay* overlay_ = nullptr;
    HWND window_ = nullptr;
    int firstShowCommand_ = SW_SHOWNORMAL;
    bool shown_ = false;
    // The window lets the mouse go itself, at a left release.
    bool releasingMouse_ = false;
};

} // namespace zorvend
