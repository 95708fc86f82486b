#pragma once

#include "core/selection.h"

#include <cstddef>
#include <cstdint>

namespace zorvend {

class OverlayWindow;

// A colour as 0xRRGGBB.
using TColor = std::uint32_t;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clTeal = 0x008080;

enum class TPenStyle {
    psSolid,
    // Outline pixels alternate between the pen and the brush colour: a pixel
    // (x, y) of the outline takes the pen colour when x + y is even. The
    // pattern is tied to client coordinates, not to the shape's corner, so
    // the dots of an edge stay put while the opposite edge is dragged.
    psDot,
    psClear, // no outline: the fill covers the whole shape
};
using enum TPenStyle;

// Pens are one pixel wide.
struct TPen {
    TColor Color = clBlack;
    TPenStyle Style = psSolid;
};

// Brushes are solid.
struct TBrush {
    TColor Color = clWhite;
};

// Part of the client area to paint into: Area's pixels, 0x00RRGGBB, rows top
// to bottom, Stride pixels from one row to the next.
struct Canvas {
    Rect Area;
    std::uint32_t* Pixels = nullptr;
    std::ptrdiff_t Stride = 0;

    std::uint32_t& At(std::int32_t x, std::int32_t y) const
    {
        return Pixels[(y - Area.Top) * Stride + (x - Area.Left)];
    }
};

// A rectangle shape painted on the overlay: an outline along its outermost
// pixels in the pen, the inside filled with the brush. Every change marks
// the pixels it may alter for the owner window's next paint.
class TShape {
public:
    TShape(OverlayWindow& owner, const Rect& bounds, const TPen& pen, const TBrush& brush);

    const Rect& Bounds() const { return bounds_; }
    const TPen& Pen() const { return pen_; }
    const TBrush& Brush() const { return brush_; }

    // Setting the bounds the shape already has changes nothing.
    void SetBounds(const Rect& bounds);
    void SetPenStyle(TPenStyle style);

    // Pointer hit test: a shape of zero or negative width or height
    // contains no point.
    bool Contains(std::int32_t x, std::int32_t y) const;

    // The pixels the shape covers on screen: a frame of negative width or
    // height shows over the rectangle between its two corners.
    Rect Area() const { return Normalized(bounds_); }

    // Paints the shape's part of the canvas, clipped to its area.
    void Paint(const Canvas& canvas) const;

private:
    // The part of the area the brush alone paints.
    Rect Inside(const Rect& area, TPenStyle style) const;
    // Invalidates `before` and `after` less the inside both share, which
    // the brush paints the same either way.
    void Damage(const Rect& before, const Rect& insideBefore, const Rect& after, const Rect& insideAfter);

    OverlayWindow& owner_;
    Rect bounds_;
    TPen pen_;
    TBrush brush_;
};

// An image control. The overlay's images are never shown and take no input;
// Image1's picture is held by the overlay itself.
struct TImage {
    Rect Bounds;
};

} // namespace zorvend
