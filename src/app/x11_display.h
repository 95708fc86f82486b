// The program on X11: the root window grab, the overlay as a Qt window, Alt+P as a key grab.

#pragma once

#include "platform/qt/qt_clipboard.h"
#include "platform/qt/qt_tray_icon.h"
#include "platform/qt/trigger_endpoint.h"
#include "platform/x11/qt_overlay_window.h"
#include "platform/x11/qt_xcb_connection.h"
#include "platform/x11/xcb_connection.h"
#include "platform/x11/xcb_hotkey.h"
#include "platform/x11/xcb_screen_source.h"
#include "tray/hotkey_pair.h"

#include <functional>
#include <optional>

namespace zorvend {

// The program's X11 side: the grab on Qt's X connection, the overlay as a
// Qt window, Alt+P as a key grab beside the trigger endpoint.
class X11Display {
public:
    static constexpr bool kOverlayAtStart = true;
    explicit X11Display(std::function<void()> trigger)
        : screen_(QtXcbConnection(), DisplayScreenNumber()), altP_(std::move(trigger))
    {
    }

    XcbScreenSource& Screen() { return screen_; }
    QtOverlayWindow& Window() { return window_; }
    // The CLIPBOARD selection, owned through Qt's X connection.
    QtClipboard& Clipboard() { return clipboard_; }

    void CreateWindow(SelectionOverlay& overlay, std::function<void()> close)
    {
        window_.Create(overlay);
        window_.OnCloseRequest = std::move(close);
    }

    // The tray hosts of X11 open the menu themselves, or Qt does at the pointer.
    void ShowTrayMenu(QtTrayIcon&) { }

    // The endpoint first: a second Zorvend finds it taken and leaves Alt+P
    // to the first.
    Hotkey& TriggerKeys(TriggerEndpoint& trigger) { return hotkeys_.emplace(trigger, altP_); }

private:
    XcbScreenSource screen_;
    QtOverlayWindow window_;
    QtClipboard clipboard_;
    XcbHotkey altP_;
    std::optional<HotkeyPair> hotkeys_;
};

} // namespace zorvend
