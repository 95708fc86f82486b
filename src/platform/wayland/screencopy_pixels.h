// The Wayland grab's pixel walk: where the screen's pixels lie in a screencopy buffer.
#pragma once

#include "core/rect.h"

#include <cstddef>
#include <cstdint>

namespace zorvend {

// How an output shows its buffer, with wl_output.transform's values: the
// compositor draws the screen into the buffer mirrored left to right when
// flipped, then turned counter-clockwise by the angle.
enum class OutputTransform : std::int32_t {
    Normal = 0,
    Turned90 = 1,
    Turned180 = 2,
    Turned270 = 3,
    Flipped = 4,
    Flipped90 = 5,
    Flipped180 = 6,
    Flipped270 = 7,
};

// A screencopy buffer of pixels of 4 bytes in the output's buffer
// orientation, `Stride` bytes a row, the rows bottom-up when the compositor
// says Y_INVERT.
struct ScreencopyBuffer {
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::int32_t Stride = 0;
    OutputTransform Transform = OutputTransform::Normal;
    bool YInverted = false;

    // The buffer's size as the output shows it: turned by a quarter, the
    // width is the height.
    std::int32_t ShownWidth() const;
    std::int32_t ShownHeight() const;
};

// Where a rectangle's pixels lie in a buffer: the rectangle's pixel (x, y)
// starts at byte First + x * Across + y * Down.
struct PixelWalk {
    std::ptrdiff_t First = 0;
    std::ptrdiff_t Across = 0;
    std::ptrdiff_t Down = 0;
};

// The walk through `area` of the buffer's picture as the output shows it;
// `area` lies within (0, 0, ShownWidth, ShownHeight).
PixelWalk WalkShownArea(const ScreencopyBuffer& buffer, const Rect& area);

} // namespace zorvend
