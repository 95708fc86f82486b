// The dragged selection: press, move and release give the frame's bounds and the grab rectangle.

#pragma once

#include "core/rect.h"

#include <cstdint>

namespace zorvend {

// Bounds of the selection frame the overlay shows while dragging.
using FrameBounds = Rect;
// The rectangle of the display a capture grabs; its extents are never negative.
using GrabRect = Rect;

// The press and release points of the rectangle the user drags. One instance
// lives for the whole run and is never reset: every field keeps its value
// until an operation below overwrites it.
struct SelectionState {
    std::int32_t StartX = 0;
    std::int32_t StartY = 0;
    std::int32_t EndX = 0;
    std::int32_t EndY = 0;
    bool Dragging = false;
};

// A press of any button: the selection starts afresh at (x, y).
void PressAt(SelectionState& state, FrameBounds& frame, std::int32_t x, std::int32_t y);

// A pointer move: during a drag the frame spans from the press point to (x, y).
void TrackTo(const SelectionState& state, FrameBounds& frame, std::int32_t x, std::int32_t y);

// A release: stores the release point and ends the drag, whether or not one
// was in progress. The frame keeps the bounds the last move gave it.
void ReleaseAt(SelectionState& state, std::int32_t x, std::int32_t y);

// Shrinks the frame to kFrameResetBounds; the selection itself is untouched.
void ResetFrame(FrameBounds& frame);

// The normalised rectangle between the press and the release point;
// a zero width or height is valid.
GrabRect MakeGrabRect(const SelectionState& state);

} // namespace zorvend
