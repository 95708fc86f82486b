// The overlay's canvas: a part of the client to paint into, its colours and the see-through key.

#pragma once

#include "core/rect.h"

#include <cstddef>
#include <cstdint>

namespace zorvend {

// A colour as 0xRRGGBB.
using Color = std::uint32_t;
inline constexpr Color kColorWhite = 0xFFFFFF;
inline constexpr Color kColorBlack = 0x000000;
// The colour key: the overlay's pixels in this colour are the see-through
// ones, fully transparent over the screen.
inline constexpr Color kColorKey = 0x008080;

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

} // namespace zorvend
