// The Wayland screen grab: the overlay's output through wlroots screencopy, without the pointer.

#pragma once

#include "capture/screen_grab.h"

namespace zorvend {

class LayerOverlayWindow;
class WaylandConnection;

// The screen as a wlroots compositor's screencopy sees it: the output the
// overlay is on, in its physical pixels as the user sees them, without the
// pointer. Pixels come in a wl_shm buffer of the compositor's choosing
// (XRGB8888 or XBGR8888, either way up, turned and flipped as the output's
// own buffer is) and land in the display format Bgrx8888.
class ScreencopySource final : public ScreenSource {
public:
    ScreencopySource(WaylandConnection& connection, LayerOverlayWindow& window);

    // The overlay's output: the one it is on, or, while it is hidden, the
    // one the compositor would show it on now.
    DisplayInfo PrimaryDisplay() override;
    void CopyRect(const DisplayInfo& display, const Rect& area, Bitmap& target) override;

private:
    WaylandConnection& connection_;
    LayerOverlayWindow& window_;
};

} // namespace zorvend
