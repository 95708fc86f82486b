// The program on GNOME and KDE Wayland: a frozen-frame overlay, the portals' grab and shortcut.

#pragma once

#include "app/portal_refusal_advice.h"
#include "core/fixed_behaviour.h"
#include "overlay/selection_overlay.h"
#include "platform/portal/desktop_portal.h"
#include "platform/portal/frozen_frame_source.h"
#include "platform/portal/frozen_frame_window.h"
#include "platform/portal/kwin_screenshot.h"
#include "platform/portal/mutter_screen_cast.h"
#include "platform/portal/portal_global_shortcut.h"
#include "platform/portal/screenshot_portal.h"
#include "platform/qt/qt_clipboard.h"
#include "platform/qt/qt_tray_icon.h"
#include "platform/qt/trigger_endpoint.h"
#include "tray/hotkey_pair.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

namespace zorvend {

// The program's side on Wayland desktops that offer the desktop portals
// instead of the wlroots protocols (GNOME, KDE Plasma): the overlay shows
// the screen frozen as the desktop pictured it at the trigger (KWin's
// ScreenShot2 where KWin offers it, one frame of Mutter's screen cast on
// GNOME once screenshots are allowed, else the Screenshot portal), the grab is
// that picture, and Alt+P is the GlobalShortcuts portal's shortcut where the
// desktop has one, beside the trigger endpoint.
class PortalDisplay {
public:
    // Showing the overlay asks the desktop for a picture of the screen.
    static constexpr bool kOverlayAtStart = false;
    // `globalShortcuts`: whether the portal offers the GlobalShortcuts interface.
    PortalDisplay(DesktopPortal& portal, bool globalShortcuts, std::function<void()> trigger)
        : screenshots_(
              portal, QString::fromStdString(CancelledScreenshotAdvice(qgetenv("XDG_CURRENT_DESKTOP").toStdString()))),
          desktopOwn_(DesktopOwnScreenshots(portal.Bus(), screenshots_)),
          window_(desktopOwn_ ? *desktopOwn_ : static_cast<DesktopPictureSource&>(screenshots_)),
          screen_(window_),
          shortcut_(portal, globalShortcuts, std::move(trigger), PrintLine)
    {
    }
    FrozenFrameSource& Screen() { return screen_; }
    FrozenFrameWindow& Window() { return window_; }
    // The clipboard of Qt's Wayland connection, taken while the frozen
    // frame has the keyboard focus.
    QtClipboard& Clipboard() { return clipboard_; }
    void CreateWindow(SelectionOverlay& overlay, std::function<void()> close)
    {
        window_.Create(overlay);
        window_.OnCloseRequest = std::move(close);
        // Without the screen's picture the overlay cannot come up: one line
        // and a notification say why, and the overlay goes down as after a
        // capture, hidden and disarmed, so that the next trigger asks the
        // desktop again.
        window_.OnRefused = [&overlay](const QString& why) {
            std::fprintf(stderr, "zorvend: no overlay: %s\n", qPrintable(why));
            if (overlay.OnCaptureFailed)
                overlay.OnCaptureFailed(kNoScreenshotNoticeStart + why.toStdString());
            overlay.SetVisible(false);
            if (overlay.OnCaptureHidden)
                overlay.OnCaptureHidden();
        };
    }
    // The tray hosts of these desktops draw the exported menu themselves.
    void ShowTrayMenu(QtTrayIcon&) { }
    // The endpoint first: a second Zorvend finds it taken, shows the box and
    // asks the desktop for no shortcut.
    Hotkey& TriggerKeys(TriggerEndpoint& trigger) { return hotkeys_.emplace(trigger, shortcut_); }

private:
    static void PrintLine(const QString& line) { std::fprintf(stderr, "%s\n", qPrintable(line)); }
    // The desktop's own quicker way to its screen, where it has one.
    static std::unique_ptr<DesktopPictureSource> DesktopOwnScreenshots(QDBusConnection& bus, ScreenshotPortal& portal)
    {
        if (KWinScreenShot::Offered(bus))
            return std::make_unique<KWinScreenShot>(bus, portal, PrintLine);
        if (MutterScreenCast::Offered(bus))
            return std::make_unique<MutterScreenCast>(bus, portal, PrintLine);
        return nullptr;
    }

    ScreenshotPortal screenshots_;
    // KWin's or Mutter's, falling back to the portal.
    std::unique_ptr<DesktopPictureSource> desktopOwn_;
    FrozenFrameWindow window_;
    FrozenFrameSource screen_;
    QtClipboard clipboard_;
    PortalGlobalShortcut shortcut_;
    std::optional<HotkeyPair> hotkeys_;
};

} // namespace zorvend
