// The overlay's shapes: rectangles with a solid or dotted outline, repainting only what changes.

#pragma once

#include "core/rect.h"
#include "overlay/canvas.h"

#include <cstdint>

namespace zorvend {

class OverlayWindow;

enum class OutlineStyle {
    Solid,
    // Outline pixels alternate between the outline and the fill colour: a
    // pixel (x, y) of the outline takes the outline colour when x + y is
    // even. The pattern is tied to client coordinates, not to the shape's
    // corner, so the dots of an edge stay put while the opposite edge is
    // dragged.
    Dotted,
    None, // the fill covers the whole shape
};

// How a shape is painted: a one-pixel outline along its outermost pixels,
// the inside filled with one colour.
struct ShapeStyle {
    OutlineStyle Outline = OutlineStyle::Solid;
    Color OutlineColor = kColorBlack;
    Color Fill = kColorWhite;
};

// A rectangle painted on the overlay. It takes the pointer events over it
// and does nothing with them. Every change marks the pixels it may alter for
// the owner window's next paint.
class Shape {
public:
    Shape(OverlayWindow& owner, const Rect& bounds, const ShapeStyle& style);

    const Rect& Bounds() const { return bounds_; }
    const ShapeStyle& Style() const { return style_; }

    // Setting the bounds the shape already has changes nothing.
    void SetBounds(const Rect& bounds);
    void SetOutline(OutlineStyle outline);

    // Pointer hit test: a shape of zero or negative width or height
    // contains no point.
    bool Contains(std::int32_t x, std::int32_t y) const;

    // The pixels the shape covers on screen: a frame of negative width or
    // height shows over the rectangle between its two corners.
    Rect Area() const { return Normalized(bounds_); }

    // Paints the shape's part of the canvas, clipped to its area.
    void Paint(const Canvas& canvas) const;

private:
    // The part of the area the fill alone paints.
    Rect Inside(const Rect& area, OutlineStyle outline) const;
    // Invalidates `before` and `after` less the inside both share, which
    // the fill paints the same either way.
    void Damage(const Rect& before, const Rect& insideBefore, const Rect& after, const Rect& insideAfter);

    OverlayWindow& owner_;
    Rect bounds_;
    ShapeStyle style_;
};

} // namespace zorvend
