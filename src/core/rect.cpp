// Rectangles in overlay client coordinates, with signed extents: normalising and intersecting.

#include "core/rect.h"

#include <algorithm>

namespace zorvend {

Rect Normalized(const Rect& r)
{
    return Rect{
        r.Width < 0 ? r.Left + r.Width : r.Left,
        r.Height < 0 ? r.Top + r.Height : r.Top,
        r.Width < 0 ? -r.Width : r.Width,
        r.Height < 0 ? -r.Height : r.Height,
    };
}

bool IsEmpty(const Rect& r)
{
    return r.Width <= 0 || r.Height <= 0;
}

Rect Intersect(const Rect& a, const Rect& b)
{
    const std::int32_t left = std::max(a.Left, b.Left);
    const std::int32_t top = std::max(a.Top, b.Top);
    const std::int32_t right = std::min(a.Left + a.Width, b.Left + b.Width);
    const std::int32_t bottom = std::min(a.Top + a.Height, b.Top + b.Height);
    if (right <= left || bottom <= top)
        return Rect{};
    return Rect{left, top, right - left, bottom - top};
}

} // namespace zorvend
