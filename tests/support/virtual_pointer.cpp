// A virtual pointer in a headless sway session, through wlroots' virtual-pointer protocol.

#include "support/headless_sway.h"

#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

#include <linux/input-event-codes.h>
#include <wayland-client.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <stdexcept>

namespace zorvend::test {

namespace {

// Milliseconds of the monotonic clock truncated to 32 bits for the protocol's time arguments: 5 s
// and 250000000 ns give 5250.
std::uint32_t NowMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint32_t>(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

} // namespace

// Every Wayland object of the pointer, kept out of the header behind a unique_ptr.
struct VirtualPointer::Wayland {
    struct Output {
        wl_output* handle = nullptr;
        std::string name;
        // The current mode, and the transform the output shows it with.
        int width = 0;
        int height = 0;
        std::int32_t transform = WL_OUTPUT_TRANSFORM_NORMAL;
    };

    wl_display* display = nullptr;
    wl_seat* seat = nullptr;
    zwlr_virtual_pointer_manager_v1* manager = nullptr;
    std::vector<Output> outputs;
    zwlr_virtual_pointer_v1* pointer = nullptr;
    // The output the pointer moves on; its record follows it, since each
    // step's round trip reads what the compositor says of it.
    const Output* output = nullptr;

    // Destroys the pointer, outputs, manager and seat, then makes a round trip so those requests
    // reach the compositor before disconnecting.
    ~Wayland()
    {
        if (pointer)
            zwlr_virtual_pointer_v1_destroy(pointer);
        for (Output& output : outputs)
            wl_output_destroy(output.handle);
        if (manager)
            zwlr_virtual_pointer_manager_v1_destroy(manager);
        if (seat)
            wl_seat_destroy(seat);
        if (display) {
            wl_display_roundtrip(display);
            wl_display_disconnect(display);
        }
    }

    // The frame ends the group of events and the round trip waits until the compositor has handled
    // it, so each step is applied before the next; a failed round trip throws.
    void Step()
    {
        zwlr_virtual_pointer_v1_frame(pointer);
        if (wl_display_roundtrip(display) < 0)
            throw std::runtime_error("the compositor went away");
    }
};

// Connects, collects the globals in one round trip, gathers each output's name, mode and transform
// in a second, then creates the pointer tied to the output named `outputName`.
VirtualPointer::VirtualPointer(const HeadlessSway& sway, const std::string& outputName)
    : wayland_(std::make_unique<Wayland>())
{
    Wayland& w = *wayland_;
    w.display = wl_display_connect(sway.WaylandSocket().c_str());
    if (!w.display)
        throw std::runtime_error("cannot connect to the session's compositor");
    // Geometry's last argument is the transform; of the modes only the current one is kept.
    static constexpr wl_output_listener outputListener{
        .geometry = [](void* data, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                        const char*, const char*,
                        std::int32_t transform) { static_cast<Wayland::Output*>(data)->transform = transform; },
        .mode =
            [](void* data, wl_output*, std::uint32_t flags, std::int32_t width, std::int32_t height, std::int32_t) {
                if (flags & WL_OUTPUT_MODE_CURRENT) {
                    static_cast<Wayland::Output*>(data)->width = width;
                    static_cast<Wayland::Output*>(data)->height = height;
                }
            },
        .done = [](void*, wl_output*) {},
        .scale = [](void*, wl_output*, std::int32_t) {},
        .name = [](void* data, wl_output*, const char* name) { static_cast<Wayland::Output*>(data)->name = name; },
        .description = [](void*, wl_output*, const char*) {},
    };
    static constexpr wl_registry_listener registryListener{
        .global =
            [](void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t) {
                Wayland& w = *static_cast<Wayland*>(data);
                // Only the first seat is bound; the manager is bound at version 2, which has
                // create_virtual_pointer_with_output, and outputs at version 4, which sends the
                // name event.
                if (std::strcmp(interface, wl_seat_interface.name) == 0 && !w.seat)
                    w.seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
                else if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0)
                    w.manager = static_cast<zwlr_virtual_pointer_manager_v1*>(
                        wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 2));
                else if (std::strcmp(interface, wl_output_interface.name) == 0)
                    w.outputs.push_back(
                        {static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, 4)), "", 0, 0,
                            WL_OUTPUT_TRANSFORM_NORMAL});
            },
        .global_remove = [](void*, wl_registry*, std::uint32_t) {},
    };
    wl_registry* registry = wl_display_get_registry(w.display);
    wl_registry_add_listener(registry, &registryListener, &w);
    wl_display_roundtrip(w.display);
    // Each listener's data is that output's own record, so its events fill that record.
    for (Wayland::Output& output : w.outputs)
        wl_output_add_listener(output.handle, &outputListener, &output);
    wl_display_roundtrip(w.display);
    // Destroying the registry leaves the objects already bound.
    wl_registry_destroy(registry);
    if (!w.seat || !w.manager)
        throw std::runtime_error("the compositor offers no virtual pointer");
    for (Wayland::Output& output : w.outputs)
        if (output.name == outputName) {
            w.pointer =
                zwlr_virtual_pointer_manager_v1_create_virtual_pointer_with_output(w.manager, w.seat, output.handle);
            w.output = &output;
        }
    if (!w.pointer)
        throw std::runtime_error("no output " + outputName);
    // A round trip so the pointer exists on the compositor before the first move.
    wl_display_roundtrip(w.display);
}

VirtualPointer::~VirtualPointer() = default;

void VirtualPointer::MoveTo(int x, int y)
{
    Wayland& w = *wayland_;
    // Sway takes an absolute position on an output as a touch screen on
    // its panel gives it: in the panel's own orientation, the mode's, which
    // the output's transform mirrors (when flipped) and turns
    // counter-clockwise to show. A position is a point, the pixel's top-left
    // corner: mirrored, it is counted from the far edge.
    const int panelWidth = w.output->width, panelHeight = w.output->height;
    // The 90° bit is set in 90, 270 and their flipped forms, whose shown width is the panel's
    // height.
    const bool turned = (w.output->transform & WL_OUTPUT_TRANSFORM_90) != 0;
    // Counted from the far edge of the shown picture: a 1920×1080 panel turned 90° shows 1080
    // wide, so x = 100 gives 980.
    const int mirroredX = (turned ? panelHeight : panelWidth) - x;
    const int mirroredY = (turned ? panelWidth : panelHeight) - y;
    struct {
        int X, Y;
    } panel{x, y};
    switch (w.output->transform) {
    case WL_OUTPUT_TRANSFORM_90:
        // On that panel, shown (100, 200) becomes panel (200, 980).
        panel = {y, mirroredX};
        break;
    case WL_OUTPUT_TRANSFORM_180:
        panel = {mirroredX, mirroredY};
        break;
    case WL_OUTPUT_TRANSFORM_270:
        // Shown (100, 200) on a turned 1920×1080 panel gives mirroredY 1720, so panel (1720, 100).
        panel = {mirroredY, x};
        break;
    case WL_OUTPUT_TRANSFORM_FLIPPED:
        panel = {mirroredX, y};
        break;
    case WL_OUTPUT_TRANSFORM_FLIPPED_90:
        // Flipped and turned 90°, the two axes simply swap.
        panel = {y, x};
        break;
    case WL_OUTPUT_TRANSFORM_FLIPPED_180:
        panel = {x, mirroredY};
        break;
    case WL_OUTPUT_TRANSFORM_FLIPPED_270:
        panel = {mirroredY, mirroredX};
        break;
    }
    // The extent is the mode's size, so the position is taken relative to the whole panel.
    zwlr_virtual_pointer_v1_motion_absolute(w.pointer, NowMs(), static_cast<std::uint32_t>(panel.X),
        static_cast<std::uint32_t>(panel.Y), static_cast<std::uint32_t>(panelWidth),
        static_cast<std::uint32_t>(panelHeight));
    w.Step();
}

void VirtualPointer::Press(std::uint32_t button)
{
    zwlr_virtual_pointer_v1_button(wayland_->pointer, NowMs(), button, WL_POINTER_BUTTON_STATE_PRESSED);
    wayland_->Step();
}

void VirtualPointer::Release(std::uint32_t button)
{
    zwlr_virtual_pointer_v1_button(wayland_->pointer, NowMs(), button, WL_POINTER_BUTTON_STATE_RELEASED);
    wayland_->Step();
}

// The release and its frame go without a round trip; MoveTo's step then waits for both with the
// motion, so the compositor gets them back to back.
void VirtualPointer::ReleaseAndMoveOn(std::uint32_t button, int x, int y)
{
    zwlr_virtual_pointer_v1_button(wayland_->pointer, NowMs(), button, WL_POINTER_BUTTON_STATE_RELEASED);
    zwlr_virtual_pointer_v1_frame(wayland_->pointer);
    MoveTo(x, y);
}

// Passes through the midpoint with integer halving: from (10, 10) to (31, 20) the middle step is
// (20, 15).
void VirtualPointer::Drag(int fromX, int fromY, int toX, int toY, std::uint32_t button)
{
    MoveTo(fromX, fromY);
    Press(button);
    MoveTo((fromX + toX) / 2, (fromY + toY) / 2);
    MoveTo(toX, toY);
    Release(button);
}

} // namespace zorvend::test
