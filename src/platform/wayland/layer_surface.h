// A layer-shell surface on the overlay layer, as the overlay's sheet and the tray menu's surfaces use it.
#pragma once

#include "platform/wayland/wayland_connection.h"
#include "platform/wayland/wayland_seat.h"

#include <cstdint>
#include <functional>

namespace zorvend {

// A wl_surface with the zwlr_layer_surface_v1 role on the overlay layer:
// the compositor's configuration of its size, the output it shows on, its
// close, and its route from the seat. The owner sets the layer surface's
// anchors, size and keyboard handling on Layer(), then calls Configure.
class LayerSurface {
public:
    // On `output`, or, when null, on the output the compositor picks (the
    // one the user is working on); `name` is the layer surface's namespace.
    LayerSurface(WaylandConnection& connection, WaylandSeat& seat, SeatTarget& target, const wl_output* output,
        const char* name);
    ~LayerSurface();
    LayerSurface(const LayerSurface&) = delete;
    LayerSurface& operator=(const LayerSurface&) = delete;

    wl_surface* Surface() const { return surface_.get(); }
    zwlr_layer_surface_v1* Layer() const { return layer_.get(); }
    // The size the compositor configured, in logical units.
    std::int32_t Width() const { return width_; }
    std::int32_t Height() const { return height_; }
    // The output the surface entered last, once it shows.
    const wl_output* Output() const { return output_; }
    // Whether the compositor closed it (its output went away): nothing it
    // shows is seen any more.
    bool Closed() const { return closed_; }

    // Commits the settings and waits until the compositor has configured
    // the surface or closed it.
    void Configure();

    // Run when the surface enters an output.
    std::function<void(const wl_output* output)> OnEnter;
    // Run when the compositor closes the surface; it may destroy the surface.
    std::function<void()> OnClosed;

private:
    static void HandleEnter(void* data, wl_surface* surface, wl_output* output);
    static void HandleLeave(void* data, wl_surface* surface, wl_output* output);
    static void HandleConfigure(
        void* data, zwlr_layer_surface_v1* layer, std::uint32_t serial, std::uint32_t width, std::uint32_t height);
    static void HandleClosed(void* data, zwlr_layer_surface_v1* layer);

    WaylandConnection& connection_;
    WaylandSeat& seat_;
    Proxy<wl_surface> surface_;
    Proxy<zwlr_layer_surface_v1> layer_;
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    bool configured_ = false;
    bool closed_ = false;
    const wl_output* output_ = nullptr;
};

} // namespace zorvend
