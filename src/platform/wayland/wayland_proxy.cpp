// Wayland objects the program owns: each kind's destroy request, and Proxy, their owner.

#include "platform/wayland/wayland_proxy.h"

namespace zorvend {

// Disconnecting frees the display and closes the connection to the compositor.
void DestroyProxy(wl_display* display)
{
    wl_display_disconnect(display);
}

void DestroyProxy(wl_event_queue* queue)
{
    wl_event_queue_destroy(queue);
}

void DestroyProxy(wl_registry* registry)
{
    // The registry has no destructor request, so only the client-side proxy is freed.
    wl_registry_destroy(registry);
}

void DestroyProxy(wl_compositor* compositor)
{
    // The compositor has no destructor request either, so this only frees the client-side proxy.
    wl_compositor_destroy(compositor);
}

void DestroyProxy(wl_shm* shm)
{
    wl_shm_destroy(shm);
}

void DestroyProxy(wl_seat* seat)
{
    // From the version that has the release request on, the compositor is told the seat is no
    // longer used. Older seats can only be freed on the client side.
    if (wl_seat_get_version(seat) >= WL_SEAT_RELEASE_SINCE_VERSION)
        wl_seat_release(seat);
    else
        wl_seat_destroy(seat);
}

void DestroyProxy(wl_output* output)
{
    // The same choice as for the seat: release where the bound version has it, otherwise free the
    // proxy only.
    if (wl_output_get_version(output) >= WL_OUTPUT_RELEASE_SINCE_VERSION)
        wl_output_release(output);
    else
        wl_output_destroy(output);
}

void DestroyProxy(wl_surface* surface)
{
    wl_surface_destroy(surface);
}

void DestroyProxy(wl_buffer* buffer)
{
    // Sends the buffer's destroy request, after which the compositor may free its storage.
    wl_buffer_destroy(buffer);
}

void DestroyProxy(wl_callback* callback)
{
    // Callbacks have no destructor request, so only the client-side proxy is freed.
    wl_callback_destroy(callback);
}

void DestroyProxy(wl_pointer* pointer)
{
    // Pointer and keyboard follow the seat's rule: release where it exists, otherwise a
    // client-side destroy.
    if (wl_pointer_get_version(pointer) >= WL_POINTER_RELEASE_SINCE_VERSION)
        wl_pointer_release(pointer);
    else
        wl_pointer_destroy(pointer);
}

void DestroyProxy(wl_keyboard* keyboard)
{
    if (wl_keyboard_get_version(keyboard) >= WL_KEYBOARD_RELEASE_SINCE_VERSION)
        wl_keyboard_release(keyboard);
    else
        wl_keyboard_destroy(keyboard);
}

void DestroyProxy(zwlr_layer_shell_v1* shell)
{
    // Before its destroy request existed, the layer shell had no request to end it, so the proxy
    // is freed directly with wl_proxy_destroy.
    if (zwlr_layer_shell_v1_get_version(shell) >= ZWLR_LAYER_SHELL_V1_DESTROY_SINCE_VERSION)
        zwlr_layer_shell_v1_destroy(shell);
    else
        wl_proxy_destroy(reinterpret_cast<wl_proxy*>(shell));
}

void DestroyProxy(zwlr_layer_surface_v1* surface)
{
    // Destroying the layer surface unmaps it. It must be ended before the wl_surface it was made
    // for.
    zwlr_layer_surface_v1_destroy(surface);
}

void DestroyProxy(zwlr_screencopy_manager_v1* manager)
{
    zwlr_screencopy_manager_v1_destroy(manager);
}

void DestroyProxy(zwlr_screencopy_frame_v1* frame)
{
    zwlr_screencopy_frame_v1_destroy(frame);
}

void DestroyProxy(zwlr_data_control_manager_v1* manager)
{
    zwlr_data_control_manager_v1_destroy(manager);
}

void DestroyProxy(zwlr_data_control_device_v1* device)
{
    zwlr_data_control_device_v1_destroy(device);
}

void DestroyProxy(zwlr_data_control_source_v1* source)
{
    zwlr_data_control_source_v1_destroy(source);
}

void DestroyProxy(zwlr_data_control_offer_v1* offer)
{
    zwlr_data_control_offer_v1_destroy(offer);
}

void DestroyProxy(wp_viewporter* viewporter)
{
    wp_viewporter_destroy(viewporter);
}

void DestroyProxy(wp_viewport* viewport)
{
    wp_viewport_destroy(viewport);
}

void DestroyProxy(wp_fractional_scale_manager_v1* manager)
{
    wp_fractional_scale_manager_v1_destroy(manager);
}

void DestroyProxy(wp_fractional_scale_v1* scale)
{
    wp_fractional_scale_v1_destroy(scale);
}

} // namespace zorvend
