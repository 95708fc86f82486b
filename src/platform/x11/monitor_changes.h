// Notice of changes to an X screen's monitors through RandR.

#pragma once

#include <xcb/xcb.h>

namespace zorvend {

// Notice of changes to an X screen's monitors through RandR: one added,
// removed, moved, resized or made primary.
class MonitorChanges {
public:
    // Asks the server for the notifications on `connection`, which must
    // outlive the object; without RandR there are none.
    MonitorChanges(xcb_connection_t* connection, xcb_window_t root);

    // Whether `event`, read from the connection, is such a notification.
    bool IsChange(const xcb_generic_event_t* event) const;

private:
    xcb_connection_t* connection_;
};

} // namespace zorvend
