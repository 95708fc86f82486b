// The Wayland seat: its pointer and keyboard events routed to the surface they are for.

#include "platform/wayland/wayland_seat.h"

#include <unistd.h>

namespace zorvend {

namespace {

// Every listener in this file is registered with the WaylandSeat itself as its user data.
WaylandSeat& SeatOf(void* data)
{
    return *static_cast<WaylandSeat*>(data);
}

} // namespace

WaylandSeat::WaylandSeat(WaylandConnection& connection) : connection_(connection)
{
    // Static, because libwayland keeps only a pointer to the listener, so it must outlive the seat
    // proxy. The seat's name is ignored.
    static constexpr wl_seat_listener listener{
        .capabilities = HandleCapabilities,
        .name = [](void*, wl_seat*, const char*) {},
    };
    // Version 5: pointer frames and releasing the devices.
    seat_.reset(connection_.BindSeat(5));
    // Without a seat there is no pointer or keyboard, and Seat() and Pointer() stay null.
    if (seat_) {
        wl_seat_add_listener(seat_.get(), &listener, this);
        // Waits for the compositor, so the first capabilities event has been handled, and the
        // devices it announces exist, when the constructor returns.
        connection_.RoundTrip();
    }
}

WaylandSeat::~WaylandSeat()
{
    // The devices are released before the seat they came from.
    keyboard_.reset();
    pointer_.reset();
}

void WaylandSeat::Route(wl_surface* surface, SeatTarget& target)
{
    // A second Route for the same surface replaces its target. The target is held by pointer and
    // must live until Unroute.
    targets_[surface] = &target;
}

void WaylandSeat::Unroute(wl_surface* surface)
{
    targets_.erase(surface);
    // After clearing, motion, buttons and keys go nowhere until the compositor sends a new enter.
    if (pointerFocus_ == surface)
        pointerFocus_ = nullptr;
    if (keyboardFocus_ == surface)
        keyboardFocus_ = nullptr;
}

SeatTarget* WaylandSeat::Target(wl_surface* surface) const
{
    // A null surface (no focus) is never a key, so events without focus find no target and are
    // dropped.
    const auto found = targets_.find(surface);
    return found == targets_.end() ? nullptr : found->second;
}

void WaylandSeat::HandleCapabilities(void* data, wl_seat* seat, std::uint32_t capabilities)
{
    WaylandSeat& self = SeatOf(data);
    // Scroll events are taken and ignored. axis_value120 stays null because a version 5 seat never
    // sends it.
    static constexpr wl_pointer_listener pointerListener{
        .enter =
            [](void* data, wl_pointer*, std::uint32_t serial, wl_surface* surface, wl_fixed_t x, wl_fixed_t y) {
                WaylandSeat& self = SeatOf(data);
                // Focus is kept even for a surface without a target, so its motion and buttons
                // find none and are dropped rather than sent to another surface.
                self.pointerFocus_ = surface;
                if (SeatTarget* target = self.Target(surface))
                    target->PointerEnter(serial, wl_fixed_to_double(x), wl_fixed_to_double(y));
            },
        .leave =
            [](void* data, wl_pointer*, std::uint32_t, wl_surface* surface) {
                WaylandSeat& self = SeatOf(data);
                // The focus is cleared only if it is still this surface, in case a newer enter has
                // already replaced it.
                if (self.pointerFocus_ == surface)
                    self.pointerFocus_ = nullptr;
                if (SeatTarget* target = self.Target(surface))
                    target->PointerLeave();
            },
        .motion =
            [](void* data, wl_pointer*, std::uint32_t, wl_fixed_t x, wl_fixed_t y) {
                WaylandSeat& self = SeatOf(data);
                // Motion and button events carry no surface, so they go to the surface of the last
                // pointer enter.
                if (SeatTarget* target = self.Target(self.pointerFocus_))
                    target->PointerMotion(wl_fixed_to_double(x), wl_fixed_to_double(y));
            },
        .button =
            [](void* data, wl_pointer*, std::uint32_t, std::uint32_t, std::uint32_t button, std::uint32_t state) {
                WaylandSeat& self = SeatOf(data);
                if (SeatTarget* target = self.Target(self.pointerFocus_))
                    target->PointerButton(button, state == WL_POINTER_BUTTON_STATE_PRESSED);
            },
        .axis = [](void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {},
        .frame = [](void*, wl_pointer*) {},
        .axis_source = [](void*, wl_pointer*, std::uint32_t) {},
        .axis_stop = [](void*, wl_pointer*, std::uint32_t, std::uint32_t) {},
        .axis_discrete = [](void*, wl_pointer*, std::uint32_t, std::int32_t) {},
        .axis_value120 = nullptr,
    };
    // The keymap's file descriptor is the client's to close. It is closed at once so it does not
    // leak.
    static constexpr wl_keyboard_listener keyboardListener{
        // Only the Escape key is read, by its code: no keymap is needed.
        .keymap = [](void*, wl_keyboard*, std::uint32_t, std::int32_t fd, std::uint32_t) { close(fd); },
        .enter = [](void* data, wl_keyboard*, std::uint32_t, wl_surface* surface,
                     wl_array*) { SeatOf(data).keyboardFocus_ = surface; },
        .leave =
            [](void* data, wl_keyboard*, std::uint32_t, wl_surface* surface) {
                WaylandSeat& self = SeatOf(data);
                if (self.keyboardFocus_ == surface)
                    self.keyboardFocus_ = nullptr;
            },
        .key =
            [](void* data, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t key, std::uint32_t state) {
                WaylandSeat& self = SeatOf(data);
                // Releases, and any other state, are ignored, so each target sees presses only.
                if (state != WL_KEYBOARD_KEY_STATE_PRESSED)
                    return;
                if (SeatTarget* target = self.Target(self.keyboardFocus_))
                    target->KeyPressed(key);
            },
        .modifiers = [](void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t,
                         std::uint32_t) {},
        .repeat_info = [](void*, wl_keyboard*, std::int32_t, std::int32_t) {},
    };
    // Capabilities can change at any time: a device is made when the seat gains it and released
    // when it loses it, and a lost device's focus is cleared too.
    const bool pointer = (capabilities & WL_SEAT_CAPABILITY_POINTER) != 0;
    if (pointer && !self.pointer_) {
        self.pointer_.reset(wl_seat_get_pointer(seat));
        wl_pointer_add_listener(self.pointer_.get(), &pointerListener, &self);
    } else if (!pointer && self.pointer_) {
        self.pointer_.reset();
        self.pointerFocus_ = nullptr;
    }
    const bool keyboard = (capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
    if (keyboard && !self.keyboard_) {
        self.keyboard_.reset(wl_seat_get_keyboard(seat));
        wl_keyboard_add_listener(self.keyboard_.get(), &keyboardListener, &self);
    } else if (!keyboard && self.keyboard_) {
        self.keyboard_.reset();
        self.keyboardFocus_ = nullptr;
    }
}

} // namespace zorvend
