// Without a compositor, the server keeps the pixels of windows under the overlay (Composite).

#include "platform/x11/kept_window_contents.h"

#include "platform/x11/covered_windows.h"
#include "platform/x11/xcb_reply.h"

#include <xcb/composite.h>
#include <xcb/shape.h>

#include <QSocketNotifier>

#include <algorithm>
#include <optional>

namespace zorvend {

namespace {

bool Present(xcb_connection_t* connection, xcb_extension_t* extension)
{
    const xcb_query_extension_reply_t* data = xcb_get_extension_data(connection, extension);
    return data && data->present;
}

// The root's children from the bottom of the stack to the top. A window that
// goes away while this runs simply has no reply and is left out.
std::vector<StackedWindow> TopLevelWindows(xcb_connection_t* connection, xcb_window_t root)
{
    const bool shape = Present(connection, &xcb_shape_id);
    const auto tree = WaitReply(connection, xcb_query_tree(connection, root), xcb_query_tree_reply, "QueryTree");
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());

    // Every request goes out before any reply is awaited: one round trip.
    struct Cookies {
        xcb_get_window_attributes_cookie_t attributes;
        xcb_get_geometry_cookie_t geometry;
        std::optional<xcb_shape_query_extents_cookie_t> shape;
    };
    std::vector<Cookies> cookies;
    cookies.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        cookies.push_back(
            {xcb_get_window_attributes(connection, children[i]), xcb_get_geometry(connection, children[i]),
                shape ? std::optional(xcb_shape_query_extents(connection, children[i])) : std::nullopt});
    }
    std::vector<StackedWindow> windows;
    windows.reserve(cookies.size());
    for (int i = 0; i < count; ++i) {
        const XcbPtr<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(connection, cookies[i].attributes, nullptr));
        const XcbPtr<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(connection, cookies[i].geometry, nullptr));
        const XcbPtr<xcb_shape_query_extents_reply_t> extents(
            cookies[i].shape ? xcb_shape_query_extents_reply(connection, *cookies[i].shape, nullptr) : nullptr);
        if (!attributes || !geometry)
            continue;
        const std::int32_t border = geometry->border_width;
        StackedWindow window;
        window.Id = children[i];
        window.Area = Rect{geometry->x, geometry->y, geometry->width + 2 * border, geometry->height + 2 * border};
        window.Viewable =
            attributes->map_state == XCB_MAP_STATE_VIEWABLE && attributes->_class == XCB_WINDOW_CLASS_INPUT_OUTPUT;
        window.Opaque = window.Viewable && !(extents && extents->bounding_shaped);
        windows.push_back(window);
    }
    return windows;
}

} // namespace

KeptWindowContents::KeptWindowContents(
    XcbConnection& connection, xcb_window_t root, const Rect& area, xcb_window_t overlay)
    : connection_(connection.Get()), root_(root), area_(area), overlay_(overlay)
{
    xcb_connection_t* c = connection_;
    if (!Present(c, &xcb_composite_id))
        return;
    // Composite answers nothing before the client has said which version it speaks.
    WaitReply(c, xcb_composite_query_version(c, 0, 4), xcb_composite_query_version_reply, "Composite QueryVersion");
    // Asked for before the first look at the windows, so that no map falls
    // between the two.
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    WaitDone(c, xcb_change_window_attributes_checked(c, root_, XCB_CW_EVENT_MASK, &mask), "ChangeWindowAttributes");
    KeepShowingWindows();
    mapsNotifier_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(c), QSocketNotifier::Read);
    QObject::connect(mapsNotifier_.get(), &QSocketNotifier::activated, [this] { TakeEvents(); });
    // What came in while the windows were looked at waits in the queue.
    TakeEvents();
}

KeptWindowContents::~KeptWindowContents()
{
    mapsNotifier_.reset();
    xcb_connection_t* c = connection_;
    // No more maps: the connection stays for the next show.
    const std::uint32_t none = 0;
    xcb_change_window_attributes(c, root_, XCB_CW_EVENT_MASK, &none);
    std::vector<xcb_void_cookie_t> cookies;
    cookies.reserve(windows_.size());
    for (const xcb_window_t window : windows_)
        cookies.push_back(xcb_composite_unredirect_window_checked(c, window, XCB_COMPOSITE_REDIRECT_AUTOMATIC));
    // Waited for, so that the windows have their pixels back on the screen
    // before the caller goes on; a window destroyed meanwhile is no matter.
    for (const xcb_void_cookie_t cookie : cookies)
        XcbPtr<xcb_generic_error_t>(xcb_request_check(c, cookie));
    // Maps reported before the end are no news to the next show.
    while (const XcbPtr<xcb_generic_event_t> event{xcb_poll_for_event(c)}) {
    }
}

void KeptWindowContents::KeepShowingWindows()
{
    xcb_connection_t* c = connection_;
    std::vector<StackedWindow> stack = TopLevelWindows(c, root_);
    std::erase_if(stack, [this](const StackedWindow& w) { return w.Id == overlay_; });
    std::vector<xcb_void_cookie_t> cookies;
    std::vector<xcb_window_t> asked;
    for (const std::uint32_t window : WindowsShowingIn(stack, area_)) {
        if (std::find(windows_.begin(), windows_.end(), window) != windows_.end())
            continue;
        cookies.push_back(xcb_composite_redirect_window_checked(c, window, XCB_COMPOSITE_REDIRECT_AUTOMATIC));
        asked.push_back(window);
    }
    // The first check waits for the server; a window gone meanwhile fails alone.
    for (std::size_t i = 0; i < cookies.size(); ++i) {
        const XcbPtr<xcb_generic_error_t> error(xcb_request_check(c, cookies[i]));
        if (!error)
            windows_.push_back(asked[i]);
    }
}

void KeptWindowContents::TakeEvents()
{
    for (;;) {
        bool mapped = false;
        while (const XcbPtr<xcb_generic_event_t> event{xcb_poll_for_event(connection_)})
            mapped = mapped || (event->response_type & 0x7F) == XCB_MAP_NOTIFY;
        if (!mapped)
            return;
        KeepShowingWindows();
    }
}

} // namespace zorvend
