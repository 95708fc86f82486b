// The overlay's window on a wlroots compositor: where the sheet shows, its paint, and the pointer over it.
#pragma once

#include "core/rect.h"
#include "overlay/overlay_window.h"
#include "platform/wayland/buffer_pool.h"
#include "platform/wayland/layer_surface.h"
#include "platform/wayland/wayland_connection.h"
#include "platform/wayland/wayland_cursor.h"
#include "platform/wayland/wayland_seat.h"

#include <cstdint>
#include <optional>

namespace zorvend {

class SelectionOverlay;

// Where the overlay is, once the compositor has placed it: the output and
// how many of its physical pixels one logical (surface) unit spans.
struct OverlayPlacement {
    const WaylandOutput* Output = nullptr;
    // The surface's size in logical units, as the compositor configured it.
    std::int32_t LogicalWidth = 0;
    std::int32_t LogicalHeight = 0;
    // Physical pixels per logical unit: 1, 2, or fractional (1.5).
    double Factor = 1;

    std::int32_t PixelWidth() const;
    std::int32_t PixelHeight() const;
};

// The overlay's window on a wlroots compositor: a layer-shell surface on the
// overlay layer, anchored to all edges of the output the compositor picks
// (the focused one on sway), above every window and panel, taking no
// keyboard focus. It exists only while the overlay is shown: a show makes
// it, and the compositor places it then. Its pixels are the overlay's own
// canvas at the output's physical resolution in wl_shm ARGB8888 buffers
// (white at kOverlayOpacity, the colour key fully transparent); only damaged
// areas are repainted, at most one frame per compositor refresh. Pointer
// positions become physical pixels of the output.
class LayerOverlayWindow final : public OverlayWindow, private SeatTarget {
public:
    LayerOverlayWindow(WaylandConnection& connection, WaylandSeat& seat);
    ~LayerOverlayWindow() override;
    LayerOverlayWindow(const LayerOverlayWindow&) = delete;
    LayerOverlayWindow& operator=(const LayerOverlayWindow&) = delete;

    // From now on the window paints `overlay` and feeds it the pointer events.
    void Create(SelectionOverlay& overlay);

    // Where the overlay is while it is shown. While it is hidden, where it
    // will show as far as that is known without a surface, which only the
    // show makes: the output it was on last while that output is there,
    // else the compositor's first output at its whole scale. Changes
    // nothing. Throws when there is no output at all.
    //
    // The overlay reads this before it shows (SelectionOverlay::SetVisible
    // fits itself to the reading, then shows the window). Where the show
    // finds the sheet on an output of other pixels (the user went to another
    // output since), the sheet is not painted: before the loop sleeps, the
    // overlay follows the display (SelectionOverlay::FollowDisplay), which
    // reads this again and shows the window anew at that size.
    OverlayPlacement Place() const;

    void Invalidate(const Rect& area) override;
    // Paints what is pending and takes the pointer's image off the overlay
    // (a compositor that draws the pointer into the picture of the screen
    // leaves it out then); a screen copy asked for afterwards shows the
    // result. The pointer's image comes back with the next pointer event.
    void PaintNow() override;
    void Show() override;
    void Hide() override;

    bool Shown() const { return shown_; }

private:
    void HandleEnter(const wl_output* output);
    void HandleClosed();
    void HandleOutputGone(const WaylandOutput& output);
    static void HandleFrameDone(void* data, wl_callback* callback, std::uint32_t time);
    static void HandlePreferredScale(void* data, wp_fractional_scale_v1* scale, std::uint32_t scale120);
    void PointerEnter(std::uint32_t serial, double x, double y) override;
    void PointerLeave() override;
    void PointerMotion(double x, double y) override;
    void PointerButton(std::uint32_t button, bool pressed) override;

    // Makes the surface and waits for the compositor to configure it.
    void MakeSurface();
    void DestroySurface();
    // Decides the output from the configured size, or, when outputs of that
    // size differ in their pixels or the compositor has a preferred
    // fractional scale to tell, from where it maps the surface; then the
    // scale the surface is drawn at.
    void FindOutput();
    // Paints the damage into a free buffer and commits it, with a frame
    // callback.
    void Commit();
    // Shows again, has the overlay follow the display, or paints what is
    // pending when the compositor is ready for a frame: what is due before
    // the loop sleeps.
    void PaintWhenReady();
    void PointerAt(double x, double y);
    std::int32_t CursorScale() const;

    WaylandConnection& connection_;
    WaylandSeat& seat_;
    SelectionOverlay* overlay_ = nullptr;
    WaylandCursor cursor_;
    std::uint32_t enterSerial_ = 0;
    bool pointerInside_ = false;
    bool cursorHidden_ = false;
    std::int32_t pointerX_ = 0;
    std::int32_t pointerY_ = 0;

    std::optional<LayerSurface> surface_;
    Proxy<wp_viewport> viewport_;
    Proxy<wp_fractional_scale_v1> fractionalScale_;
    // The surface's preferred scale in 120ths, once the compositor sent it.
    std::optional<std::uint32_t> preferredScale_;
    bool shown_ = false;
    // The output went away under a shown overlay: show it again.
    bool reopen_ = false;
    // The sheet shows on an output other than the one the overlay was
    // fitted to: it waits unpainted until the overlay has followed.
    bool refit_ = false;
    OverlayPlacement placement_;

    // While shown.
    std::optional<BufferPool> buffers_;
    Proxy<wl_callback> frameCallback_;
};

} // namespace zorvend
