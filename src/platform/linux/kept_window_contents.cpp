#include "platform/linux/kept_window_contents.h"

#include "overlay/covered_windows.h"
#include "platform/linux/xcb_reply.h"

#include <xcb/composite.h>
#include <xcb/shape.h>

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

KeptWindowContents::KeptWindowContents(xcb_connection_t* connection, xcb_window_t root, const Rect& area)
    : connection_(connection)
{
    if (!Present(connection_, &xcb_composite_id))
        return;
    // Composite answers nothing before the client has said which version it speaks.
    WaitReply(connection_, xcb_composite_query_version(connection_, 0, 4), xcb_composite_query_version_reply,
        "Composite QueryVersion");
    std::vector<xcb_void_cookie_t> cookies;
    std::vector<xcb_window_t> asked;
    for (const std::uint32_t window : WindowsShowingIn(TopLevelWindows(connection_, root), area)) {
        cookies.push_back(xcb_composite_redirect_window_checked(connection_, window, XCB_COMPOSITE_REDIRECT_AUTOMATIC));
        asked.push_back(window);
    }
    // The first check waits for the server; a window gone meanwhile fails alone.
    for (std::size_t i = 0; i < cookies.size(); ++i) {
        const XcbPtr<xcb_generic_error_t> error(xcb_request_check(connection_, cookies[i]));
        if (!error)
            windows_.push_back(asked[i]);
    }
}

KeptWindowContents::~KeptWindowContents()
{
    std::vector<xcb_void_cookie_t> cookies;
    cookies.reserve(windows_.size());
    for (const xcb_window_t window : windows_)
        cookies.push_back(
            xcb_composite_unredirect_window_checked(connection_, window, XCB_COMPOSITE_REDIRECT_AUTOMATIC));
    // Checked, so that a window destroyed meanwhile is no error for Qt to report.
    for (const xcb_void_cookie_t cookie : cookies)
        XcbPtr<xcb_generic_error_t>(xcb_request_check(connection_, cookie));
}

} // namespace zorvend
