// The monitor the overlay covers: the primary one, else the first listed, else the whole screen.

#include "platform/x11/primary_monitor.h"

#include <algorithm>

namespace zorvend {

Rect PrimaryMonitorArea(const std::vector<Monitor>& monitors, const Rect& screen)
{
    if (monitors.empty())
        return screen;
    const auto primary = std::find_if(monitors.begin(), monitors.end(), [](const Monitor& m) { return m.Primary; });
    return (primary != monitors.end() ? *primary : monitors.front()).Area;
}

} // namespace zorvend
