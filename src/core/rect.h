// Rectangles in overlay client coordinates, with signed extents: normalising and intersecting.

#pragma once

#include <cstdint>

namespace zorvend {

// A rectangle in overlay client coordinates. Width and Height are signed:
// the selection frame has negative extents while a drag goes left or up.
struct Rect {
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Width = 0;
    std::int32_t Height = 0;

    friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

// The rectangle between a rectangle's two corners: extents made positive,
// the near edge moved left or up when an extent is negative.
Rect Normalized(const Rect& r);
// The common part of two rectangles with non-negative extents; empty (zero
// extents) when they do not meet.
Rect Intersect(const Rect& a, const Rect& b);
// Whether a rectangle covers no pixel: a zero or negative extent.
bool IsEmpty(const Rect& r);

} // namespace zorvend
