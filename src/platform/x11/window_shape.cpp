// The X shape of the opaque overlay: see-through pixels left out, opaque ones put back.

#include "platform/x11/window_shape.h"

#include <xcb/shape.h>

#include <vector>

namespace zorvend {

namespace {

std::vector<xcb_rectangle_t> XRectangles(const std::vector<Rect>& rects)
{
    std::vector<xcb_rectangle_t> result;
    result.reserve(rects.size());
    for (const Rect& r : rects)
        result.push_back(xcb_rectangle_t{static_cast<std::int16_t>(r.Left), static_cast<std::int16_t>(r.Top),
                                         static_cast<std::uint16_t>(r.Width), static_cast<std::uint16_t>(r.Height)});
    return result;
}

void Combine(xcb_connection_t* connection, xcb_window_t window, xcb_shape_op_t op, const std::vector<Rect>& rects)
{
    if (rects.empty())
        return;
    const std::vector<xcb_rectangle_t> xRects = XRectangles(rects);
    // Unchecked: this runs on every paint while the pointer drags, and a
    // failure shows as an X error event on the connection.
    xcb_shape_rectangles(connection, op, XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_UNSORTED, window, 0, 0,
                         static_cast<std::uint32_t>(xRects.size()), xRects.data());
}

} // namespace

WindowShape::WindowShape(xcb_connection_t* connection) : connection_(connection)
{
    const xcb_query_extension_reply_t* shape = xcb_get_extension_data(connection, &xcb_shape_id);
    available_ = shape && shape->present;
}

void WindowShape::Update(xcb_window_t window, const ShapeChanges& changes) const
{
    if (!available_)
        return;
    Combine(connection_, window, XCB_SHAPE_SO_UNION, changes.Opaque);
    Combine(connection_, window, XCB_SHAPE_SO_SUBTRACT, changes.SeeThrough);
}

} // namespace zorvend
