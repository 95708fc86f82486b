// Whether an X compositing manager runs (it owns _NET_WM_CM_S<n>), and notice when that changes.

#pragma once

#include <xcb/xcb.h>

namespace zorvend {

// Whether a compositing manager runs on an X screen: by the EWMH convention
// it owns the selection _NET_WM_CM_S<screen number>.
class CompositorPresence {
public:
    // `connection` must outlive the object.
    CompositorPresence(xcb_connection_t* connection, int screenNumber);

    bool Present() const;

    // Asks the server (through XFixes) for an event each time the selection
    // changes hands, on this connection; false when the server cannot.
    bool Watch() const;
    // Whether `event`, read from the connection, is such a change.
    bool IsChange(const xcb_generic_event_t* event) const;

private:
    xcb_connection_t* connection_;
    xcb_window_t root_;
    xcb_atom_t selection_;
};

} // namespace zorvend
