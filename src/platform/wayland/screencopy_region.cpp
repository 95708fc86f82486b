// The logical screencopy region whose scaled buffer holds a rectangle of physical pixels.

#include "platform/wayland/screencopy_region.h"

#include <algorithm>
#include <cmath>

namespace zorvend {

namespace {

// The first physical pixel of logical unit `unit`, as the compositor
// computes it (a float product cut to an integer).
std::int32_t PhysicalStart(std::int32_t unit, double factor)
{
    return static_cast<std::int32_t>(static_cast<float>(unit) * static_cast<float>(factor));
}

// The logical span [first, last) whose pixels cover [start, end), within [0, limit).
void Cover(std::int32_t start, std::int32_t end, double factor, std::int32_t limit, std::int32_t& first,
    std::int32_t& last, std::int32_t& offset)
{
    first = std::clamp(static_cast<std::int32_t>(std::floor(start / factor)), 0, limit);
    while (first > 0 && PhysicalStart(first, factor) > start)
        --first;
    last = std::clamp(static_cast<std::int32_t>(std::ceil(end / factor)), first, limit);
    // The buffer is (last - first) * factor pixels wide, cut to an integer:
    // widen to the right, and at the output's edge to the left.
    const auto covered = [&] { return PhysicalStart(first, factor) + PhysicalStart(last - first, factor) >= end; };
    while (last < limit && !covered())
        ++last;
    while (first > 0 && !covered())
        --first;
    offset = start - PhysicalStart(first, factor);
}

} // namespace

ScreencopyRegion RegionCovering(const Rect& area, double factor, std::int32_t logicalWidth, std::int32_t logicalHeight)
{
    ScreencopyRegion region;
    std::int32_t left = 0, right = 0, top = 0, bottom = 0;
    Cover(area.Left, area.Left + area.Width, factor, logicalWidth, left, right, region.OffsetX);
    Cover(area.Top, area.Top + area.Height, factor, logicalHeight, top, bottom, region.OffsetY);
    region.Logical = Rect{left, top, right - left, bottom - top};
    return region;
}

} // namespace zorvend
