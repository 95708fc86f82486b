// The overlay's shapes: rectangles with a solid or dotted outline, repainting only what changes.

#include "overlay/shape.h"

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

void Fill(const Canvas& canvas, const Rect& r, Color color)
{
    for (std::int32_t y = r.Top; y < r.Top + r.Height; ++y)
        std::fill_n(&canvas.At(r.Left, y), r.Width, color);
}

} // namespace

Shape::Shape(OverlayWindow& owner, const Rect& bounds, const ShapeStyle& style)
    : owner_(owner), bounds_(bounds), style_(style)
{
}

Rect Shape::Inside(const Rect& area, OutlineStyle outline) const
{
    if (outline == OutlineStyle::None || IsEmpty(area))
        return area;
    if (area.Width <= 2 || area.Height <= 2)
        return Rect{};
    return Rect{area.Left + 1, area.Top + 1, area.Width - 2, area.Height - 2};
}

void Shape::Damage(const Rect& before, const Rect& insideBefore, const Rect& after, const Rect& insideAfter)
{
    // The shapes are painted above everything that changes, so where both
    // insides meet the brush colour shows before and after alike. This is
    // what keeps a drag cheap: only the bands between the old and the new
    // edges are repainted, not the whole frame.
    const Rect unchanged = Intersect(insideBefore, insideAfter);
    InvalidateDifference(owner_, before, unchanged);
    InvalidateDifference(owner_, after, unchanged);
}

void Shape::SetBounds(const Rect& bounds)
{
    if (bounds == bounds_)
        return;
    const Rect before = Area();
    bounds_ = bounds;
    const Rect after = Area();
    Damage(before, Inside(before, style_.Outline), after, Inside(after, style_.Outline));
}

void Shape::SetOutline(OutlineStyle outline)
{
    if (outline == style_.Outline)
        return;
    const Rect area = Area();
    const Rect insideBefore = Inside(area, style_.Outline);
    style_.Outline = outline;
    Damage(area, insideBefore, area, Inside(area, outline));
}

bool Shape::Contains(std::int32_t x, std::int32_t y) const
{
    return bounds_.Width > 0 && bounds_.Height > 0 && x >= bounds_.Left && x - bounds_.Left < bounds_.Width &&
           y >= bounds_.Top && y - bounds_.Top < bounds_.Height;
}

void Shape::Paint(const Canvas& canvas) const
{
    const Rect area = Area();
    const Rect clip = Intersect(area, canvas.Area);
    if (IsEmpty(clip))
        return;
    Fill(canvas, clip, style_.Fill);
    if (style_.Outline == OutlineStyle::None)
        return;

    const std::int32_t right = area.Left + area.Width - 1;
    const std::int32_t bottom = area.Top + area.Height - 1;
    const auto paintOutline = [&](std::int32_t x, std::int32_t y) {
        if (style_.Outline == OutlineStyle::Solid || ((x + y) & 1) == 0)
            canvas.At(x, y) = style_.OutlineColor;
    };
    const std::int32_t clipRight = clip.Left + clip.Width, clipBottom = clip.Top + clip.Height;
    for (const std::int32_t y : {area.Top, bottom}) {
        if (y >= clip.Top && y < clipBottom)
            for (std::int32_t x = clip.Left; x < clipRight; ++x)
                paintOutline(x, y);
    }
    for (const std::int32_t x : {area.Left, right}) {
        if (x >= clip.Left && x < clipRight)
            for (std::int32_t y = clip.Top; y < clipBottom; ++y)
                paintOutline(x, y);
    }
}

} // namespace zorvend
