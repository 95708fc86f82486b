// A layer-shell surface on the overlay layer: its set-up, configuration, output and close.
#include "platform/wayland/layer_surface.h"

namespace zorvend {

// Makes the wl_surface, adds its listener and routes the seat's pointer events for it to `target`,
// then gives it the layer role on the overlay layer; nothing is committed until Configure.
LayerSurface::LayerSurface(
    WaylandConnection& connection, WaylandSeat& seat, SeatTarget& target, const wl_output* output, const char* name)
    : connection_(connection), seat_(seat)
{
    static constexpr wl_surface_listener surfaceListener{
        .enter = HandleEnter,
        .leave = HandleLeave,
    };
    static constexpr zwlr_layer_surface_v1_listener layerListener{
        .configure = HandleConfigure,
        .closed = HandleClosed,
    };
    surface_.reset(wl_compositor_create_surface(connection_.Compositor()));
    wl_surface_add_listener(surface_.get(), &surfaceListener, this);
    seat_.Route(surface_.get(), target);
    layer_.reset(zwlr_layer_shell_v1_get_layer_surface(connection_.LayerShell(), surface_.get(),
        const_cast<wl_output*>(output), ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, name));
    zwlr_layer_surface_v1_add_listener(layer_.get(), &layerListener, this);
}

LayerSurface::~LayerSurface()
{
    // The seat stops routing to `target` first, so no pointer event arrives for a surface being
    // torn down; the role object then goes before the surface it was made from.
    seat_.Unroute(surface_.get());
    layer_.reset();
    surface_.reset();
}

void LayerSurface::Configure()
{
    // A commit with no buffer asks for the first configure; after the wait, Width and Height hold
    // its size unless Closed is set.
    wl_surface_commit(surface_.get());
    connection_.WaitUntil([this] { return configured_ || closed_; });
}

void LayerSurface::HandleEnter(void* data, wl_surface*, wl_output* output)
{
    auto& self = *static_cast<LayerSurface*>(data);
    // Leave events are ignored, so this stays the last output entered even after the surface
    // leaves it.
    self.output_ = output;
    if (self.OnEnter)
        self.OnEnter(output);
}

void LayerSurface::HandleLeave(void*, wl_surface*, wl_output*) { }

void LayerSurface::HandleConfigure(
    void* data, zwlr_layer_surface_v1* layer, std::uint32_t serial, std::uint32_t width, std::uint32_t height)
{
    auto& self = *static_cast<LayerSurface*>(data);
    // Acked at once, so the owner's next commit answers this configure.
    zwlr_layer_surface_v1_ack_configure(layer, serial);
    self.width_ = static_cast<std::int32_t>(width);
    self.height_ = static_cast<std::int32_t>(height);
    self.configured_ = true;
}

void LayerSurface::HandleClosed(void* data, zwlr_layer_surface_v1*)
{
    auto& self = *static_cast<LayerSurface*>(data);
    self.closed_ = true;
    // Last, and through a copy: the handler may destroy this surface.
    if (const std::function<void()> closed = self.OnClosed)
        closed();
}

} // namespace zorvend
