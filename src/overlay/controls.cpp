#include "overlay/controls.h"

#include "overlay/overlay_window.h"

#include <algorithm>

namespace zorvend {

namespace {

// Invalidates `a` less `b` (b lying inside a or not), as up to four bands.
void InvalidateDifference(OverlayWindow& window, const Rect& a, const Rect& b)
{
    if (IsEmpty(a))
        return;
    const Rect common = Intersect(a, b);
    if (IsEmpty(common)) {
        window.Invalidate(a);
        return;
    }
    const std::int32_t aRight = a.Left + a.Width, aBottom = a.Top + a.Height;
    const std::int32_t cRight = common.Left + common.Width, cBottom = common.Top + common.Height;
    if (common.Top > a.Top)
        window.Invalidate(Rect{a.Left, a.Top, a.Width, common.Top - a.Top});
    if (cBottom < aBottom)
        window.Invalidate(Rect{a.Left, cBottom, a.Width, aBottom - cBottom});
    if (common.Left > a.Left)
        window.Invalidate(Rect{a.Left, common.Top, common.Left - a.Left, common.Height});
    if (cRight < aRight)
        window.Invalidate(Rect{cRight, common.Top, aRight - cRight, common.Height});
}

void Fill(const Canvas& canvas, const Rect& r, TColor color)
{
    for (std::int32_t y = r.Top; y < r.Top + r.Height; ++y)
        std::fill_n(&canvas.At(r.Left, y), r.Width, color);
}

} // namespace

TShape::TShape(OverlayWindow& owner, const Rect& bounds, const TPen& pen, const TBrush& brush)
    : owner_(owner), bounds_(bounds), pen_(pen), brush_(brush)
{
}

Rect TShape::Inside(const Rect& area, TPenStyle style) const
{
    if (style == psClear || IsEmpty(area))
        return area;
    if (area.Width <= 2 || area.Height <= 2)
        return Rect{};
    return Rect{area.Left + 1, area.Top + 1, area.Width - 2, area.Height - 2};
}

void TShape::Damage(const Rect& before, const Rect& insideBefore, const Rect& after, const Rect& insideAfter)
{
    // The shapes are painted above everything that changes, so where both
    // insides meet the brush colour shows before and after alike. This is
    // what keeps a drag cheap: only the bands between the old and the new
    // edges are repainted, not the whole frame.
    const Rect unchanged = Intersect(insideBefore, insideAfter);
    InvalidateDifference(owner_, before, unchanged);
    InvalidateDifference(owner_, after, unchanged);
}

void TShape::SetBounds(const Rect& bounds)
{
    if (bounds == bounds_)
        return;
    const Rect before = Area();
    bounds_ = bounds;
    const Rect after = Area();
    Damage(before, Inside(before, pen_.Style), after, Inside(after, pen_.Style));
}

void TShape::SetPenStyle(TPenStyle style)
{
    if (style == pen_.Style)
        return;
    const Rect area = Area();
    const Rect insideBefore = Inside(area, pen_.Style);
    pen_.Style = style;
    Damage(area, insideBefore, area, Inside(area, style));
}

bool TShape::Contains(std::int32_t x, std::int32_t y) const
{
    return bounds_.Width > 0 && bounds_.Height > 0 && x >= bounds_.Left && x - bounds_.Left < bounds_.Width &&
           y >= bounds_.Top && y - bounds_.Top < bounds_.Height;
}

void TShape::Paint(const Canvas& canvas) const
{
    const Rect area = Area();
    const Rect clip = Intersect(area, canvas.Area);
    if (IsEmpty(clip))
        return;
    Fill(canvas, clip, brush_.Color);
    if (pen_.Style == psClear)
        return;

    const std::int32_t right = area.Left + area.Width - 1;
    const std::int32_t bottom = area.Top + area.Height - 1;
    const auto outline = [&](std::int32_t x, std::int32_t y) {
        if (pen_.Style == psSolid || ((x + y) & 1) == 0)
            canvas.At(x, y) = pen_.Color;
    };
    const std::int32_t clipRight = clip.Left + clip.Width, clipBottom = clip.Top + clip.Height;
    for (const std::int32_t y : {area.Top, bottom}) {
        if (y >= clip.Top && y < clipBottom)
            for (std::int32_t x = clip.Left; x < clipRight; ++x)
                outline(x, y);
    }
    for (const std::int32_t x : {area.Left, right}) {
        if (x >= clip.Left && x < clipRight)
            for (std::int32_t y = clip.Top; y < clipBottom; ++y)
                outline(x, y);
    }
}

} // namespace zorvend
