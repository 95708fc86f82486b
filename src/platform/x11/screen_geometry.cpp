// The X screen's geometry: the primary monitor through RandR, and the root window's size.

#include "platform/x11/screen_geometry.h"

#include "platform/x11/primary_monitor.h"
#include "platform/x11/xcb_reply.h"

#include <xcb/randr.h>

#include <optional>
#include <vector>

namespace zorvend {

ScreenGeometryReader::ScreenGeometryReader(xcb_connection_t* connection, xcb_window_t root)
    : connection_(connection), root_(root)
{
    const xcb_query_extension_reply_t* randr = xcb_get_extension_data(connection_, &xcb_randr_id);
    if (!randr || !randr->present)
        return;
    // Monitors came with RandR 1.5; the version has to be announced before
    // any other RandR request.
    const auto version = WaitReply(connection_, xcb_randr_query_version(connection_, 1, 5),
                                   xcb_randr_query_version_reply, "RandR QueryVersion");
    monitors_ = version->major_version > 1 || (version->major_version == 1 && version->minor_version >= 5);
}

ScreenGeometry ScreenGeometryReader::Read() const
{
    // Both requests go out before either reply is awaited: one round trip.
    const xcb_get_geometry_cookie_t geometryCookie = xcb_get_geometry(connection_, root_);
    std::optional<xcb_randr_get_monitors_cookie_t> monitorsCookie;
    if (monitors_)
        monitorsCookie = xcb_randr_get_monitors(connection_, root_, 1);

    const auto geometry = WaitReply(connection_, geometryCookie, xcb_get_geometry_reply, "GetGeometry");
    ScreenGeometry result;
    result.RootWidth = geometry->width;
    result.RootHeight = geometry->height;
    result.Primary = {0, 0, result.RootWidth, result.RootHeight};
    if (!monitorsCookie)
        return result;

    const auto reply = WaitReply(connection_, *monitorsCookie, xcb_randr_get_monitors_reply, "RandR GetMonitors");
    std::vector<Monitor> monitors;
    for (auto it = xcb_randr_get_monitors_monitors_iterator(reply.get()); it.rem > 0; xcb_randr_monitor_info_next(&it))
        monitors.push_back(
            Monitor{Rect{it.data->x, it.data->y, it.data->width, it.data->height}, it.data->primary != 0});
    result.Primary = PrimaryMonitorArea(monitors, result.Primary);
    return result;
}

} // namespace zorvend
