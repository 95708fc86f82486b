// Wayland objects the program owns: each kind's destroy request, and Proxy, their owner.

#pragma once

#include "fractional-scale-v1-client-protocol.h"
#include "viewporter-client-protocol.h"
#include "wlr-data-control-unstable-v1-client-protocol.h"
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#include "wlr-screencopy-unstable-v1-client-protocol.h"

#include <wayland-client.h>

#include <memory>

namespace zorvend {

// The request that ends each kind of Wayland object this program makes (its
// destructor request, or the release of a seat device), disconnection for
// the display, and the end of an event queue.
void DestroyProxy(wl_display* display);
void DestroyProxy(wl_event_queue* queue);
void DestroyProxy(wl_registry* registry);
void DestroyProxy(wl_compositor* compositor);
void DestroyProxy(wl_shm* shm);
void DestroyProxy(wl_seat* seat);
void DestroyProxy(wl_output* output);
void DestroyProxy(wl_surface* surface);
void DestroyProxy(wl_buffer* buffer);
void DestroyProxy(wl_callback* callback);
void DestroyProxy(wl_pointer* pointer);
void DestroyProxy(wl_keyboard* keyboard);
void DestroyProxy(zwlr_layer_shell_v1* shell);
void DestroyProxy(zwlr_layer_surface_v1* surface);
void DestroyProxy(zwlr_screencopy_manager_v1* manager);
void DestroyProxy(zwlr_screencopy_frame_v1* frame);
void DestroyProxy(zwlr_data_control_manager_v1* manager);
void DestroyProxy(zwlr_data_control_device_v1* device);
void DestroyProxy(zwlr_data_control_source_v1* source);
void DestroyProxy(zwlr_data_control_offer_v1* offer);
void DestroyProxy(wp_viewporter* viewporter);
void DestroyProxy(wp_viewport* viewport);
void DestroyProxy(wp_fractional_scale_manager_v1* manager);
void DestroyProxy(wp_fractional_scale_v1* scale);

struct ProxyDeleter {
    template <typename T> void operator()(T* proxy) const { DestroyProxy(proxy); }
};

// A Wayland object owned by this program, ended when it goes.
template <typename T> using Proxy = std::unique_ptr<T, ProxyDeleter>;

} // namespace zorvend
