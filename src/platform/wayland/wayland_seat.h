// The Wayland seat: its pointer and keyboard events routed to the surface they are for.

#pragma once

#include "platform/wayland/wayland_connection.h"

#include <cstdint>
#include <map>

namespace zorvend {

// What a surface of this program does with the pointer and keys the seat
// sends it. Positions are surface-local, in logical units.
class SeatTarget {
public:
    virtual ~SeatTarget() = default;
    virtual void PointerEnter(std::uint32_t serial, double x, double y) = 0;
    virtual void PointerLeave() { }
    virtual void PointerMotion(double x, double y) = 0;
    // `button` is a Linux input code (BTN_LEFT ...).
    virtual void PointerButton(std::uint32_t button, bool pressed) = 0;
    // `key` is a Linux input code (KEY_ESC ...).
    virtual void KeyPressed(std::uint32_t) { }
};

// The seat's pointer and keyboard, each event handed to the target of the
// surface it is for. Follows the seat as devices come and go.
class WaylandSeat {
public:
    explicit WaylandSeat(WaylandConnection& connection);
    ~WaylandSeat();
    WaylandSeat(const WaylandSeat&) = delete;
    WaylandSeat& operator=(const WaylandSeat&) = delete;

    void Route(wl_surface* surface, SeatTarget& target);
    void Unroute(wl_surface* surface);

    // Null where the compositor has no seat.
    wl_seat* Seat() const { return seat_.get(); }
    // Null while the seat has no pointer.
    wl_pointer* Pointer() const { return pointer_.get(); }

private:
    static void HandleCapabilities(void* data, wl_seat* seat, std::uint32_t capabilities);
    SeatTarget* Target(wl_surface* surface) const;

    WaylandConnection& connection_;
    Proxy<wl_seat> seat_;
    Proxy<wl_pointer> pointer_;
    Proxy<wl_keyboard> keyboard_;
    std::map<wl_surface*, SeatTarget*> targets_;
    wl_surface* pointerFocus_ = nullptr;
    wl_surface* keyboardFocus_ = nullptr;
};

} // namespace zorvend
