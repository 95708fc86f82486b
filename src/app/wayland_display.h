// The program on wlroots Wayland: layer-shell overlay and menu, screencopy grab, --trigger.

#pragma once

#include "platform/qt/qt_clipboard.h"
#include "platform/qt/qt_tray_icon.h"
#include "platform/qt/trigger_endpoint.h"
#include "platform/wayland/data_control_clipboard.h"
#include "platform/wayland/layer_menu.h"
#include "platform/wayland/layer_overlay_window.h"
#include "platform/wayland/qt_wayland_events.h"
#include "platform/wayland/screencopy_source.h"
#include "platform/wayland/wayland_connection.h"
#include "platform/wayland/wayland_seat.h"

#include <functional>
#include <memory>
#include <optional>

namespace zorvend {

// The program's side on a wlroots compositor: the overlay on a layer-shell
// surface, the grab through screencopy, the tray menu on a layer surface,
// all on Zorvend's own Wayland connection; no global key exists for a
// client, so the trigger endpoint (`zorvend --trigger`, bound in the
// compositor) is the hotkey.
class WaylandDisplay {
public:
    static constexpr bool kOverlayAtStart = true;
    WaylandDisplay(WaylandConnection& connection, std::function<void()> /*trigger*/)
        : connection_(connection), seat_(connection), window_(connection, seat_), screen_(connection, window_),
          dataControl_(DataControlClipboard::Offered(connection, seat_)
                  ? std::make_unique<DataControlClipboard>(connection, seat_)
                  : nullptr)
    {
    }

    ScreencopySource& Screen() { return screen_; }
    LayerOverlayWindow& Window() { return window_; }
    // Data control where the compositor offers it (no focus needed), else
    // the clipboard of Qt's Wayland connection, which the compositor grants
    // only while a surface of Qt's has the keyboard focus.
    ShotClipboard& Clipboard()
    {
        if (dataControl_)
            return *dataControl_;
        return qtClipboard_;
    }

    void CreateWindow(SelectionOverlay& overlay, std::function<void()> /*close*/)
    {
        // A layer surface has no close button: nothing asks it to close.
        window_.Create(overlay);
        events_.emplace(connection_);
    }

    void ShowTrayMenu(QtTrayIcon& icon)
    {
        menu_.emplace(connection_, seat_, icon.Menu());
        icon.OnMenuRequested = [this] { menu_->Open(); };
    }

    Hotkey& TriggerKeys(TriggerEndpoint& trigger) { return trigger; }

private:
    WaylandConnection& connection_;
    WaylandSeat seat_;
    LayerOverlayWindow window_;
    ScreencopySource screen_;
    std::unique_ptr<DataControlClipboard> dataControl_;
    QtClipboard qtClipboard_;
    std::optional<LayerMenu> menu_;
    std::optional<QtWaylandEvents> events_;
};

} // namespace zorvend
