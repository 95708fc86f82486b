// The logical screencopy region whose scaled buffer holds a rectangle of physical pixels.

#pragma once

#include "core/rect.h"

namespace zorvend {

// What to ask a wlroots compositor's screencopy for to get a rectangle of an
// output's physical pixels: the region in the output's logical units
// (screencopy takes no other), and where the rectangle starts in the
// buffer that comes back. The compositor scales the region by the output's
// scale, cutting off fractions, so the region is widened until its buffer
// holds the whole rectangle. `area` lies within the output, whose logical
// size is logicalWidth x logicalHeight; `factor` is the physical pixels per
// logical unit.
struct ScreencopyRegion {
    Rect Logical;
    // The rectangle's top-left pixel in the buffer.
    std::int32_t OffsetX = 0;
    std::int32_t OffsetY = 0;
};
ScreencopyRegion RegionCovering(const Rect& area, double factor, std::int32_t logicalWidth, std::int32_t logicalHeight);

} // namespace zorvend
