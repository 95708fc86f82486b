// Notice of changes to an X screen's monitors through RandR.

#include "platform/x11/monitor_changes.h"

#include <xcb/randr.h>

namespace zorvend {

namespace {

const xcb_query_extension_reply_t* RandR(xcb_connection_t* connection)
{
    const xcb_query_extension_reply_t* randr = xcb_get_extension_data(connection, &xcb_randr_id);
    return randr && randr->present ? randr : nullptr;
}

} // namespace

MonitorChanges::MonitorChanges(xcb_connection_t* connection, xcb_window_t root) : connection_(connection)
{
    if (!RandR(connection_))
        return;
    // The selection is per client and window and replaces the one before:
    // Qt asks for the same on its connection, so ask for everything it does.
    xcb_randr_select_input(connection_, root,
        XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE | XCB_RANDR_NOTIFY_MASK_OUTPUT_CHANGE | XCB_RANDR_NOTIFY_MASK_CRTC_CHANGE |
            XCB_RANDR_NOTIFY_MASK_OUTPUT_PROPERTY);
    xcb_flush(connection_);
}

bool MonitorChanges::IsChange(const xcb_generic_event_t* event) const
{
    const xcb_query_extension_reply_t* randr = RandR(connection_);
    if (!randr)
        return false;
    const int type = event->response_type & 0x7F;
    return type == randr->first_event + XCB_RANDR_SCREEN_CHANGE_NOTIFY || type == randr->first_event + XCB_RANDR_NOTIFY;
}

} // namespace zorvend
