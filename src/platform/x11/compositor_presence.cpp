// Whether an X compositing manager runs (it owns _NET_WM_CM_S<n>), and notice when that changes.

#include "platform/x11/compositor_presence.h"

#include "platform/x11/xcb_connection.h"
#include "platform/x11/xcb_reply.h"

#include <xcb/xfixes.h>

#include <string>

namespace zorvend {

CompositorPresence::CompositorPresence(xcb_connection_t* connection, int screenNumber)
    : connection_(connection), root_(ScreenOf(connection, screenNumber)->root)
{
    const std::string name = "_NET_WM_CM_S" + std::to_string(screenNumber);
    selection_ = WaitReply(connection,
                           xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.c_str()),
                           xcb_intern_atom_reply, "InternAtom")
                     ->atom;
}

bool CompositorPresence::Present() const
{
    return WaitReply(connection_, xcb_get_selection_owner(connection_, selection_), xcb_get_selection_owner_reply,
                     "GetSelectionOwner")
               ->owner != XCB_NONE;
}

bool CompositorPresence::Watch() const
{
    const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(connection_, &xcb_xfixes_id);
    if (!xfixes || !xfixes->present)
        return false;
    // XFixes answers nothing before the client has said which version it speaks.
    WaitReply(connection_, xcb_xfixes_query_version(connection_, XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION),
              xcb_xfixes_query_version_reply, "XFixesQueryVersion");
    WaitDone(connection_,
             xcb_xfixes_select_selection_input_checked(
                 connection_, root_, selection_,
                 XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                     XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                     XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE),
             "XFixesSelectSelectionInput");
    return true;
}

bool CompositorPresence::IsChange(const xcb_generic_event_t* event) const
{
    const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(connection_, &xcb_xfixes_id);
    if (!xfixes || !xfixes->present ||
        (event->response_type & 0x7F) != xfixes->first_event + XCB_XFIXES_SELECTION_NOTIFY)
        return false;
    return reinterpret_cast<const xcb_xfixes_selection_notify_event_t*>(event)->selection == selection_;
}

} // namespace zorvend
