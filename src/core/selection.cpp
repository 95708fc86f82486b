// The dragged selection: press, move and release give the frame's bounds and the grab rectangle.

#include "core/selection.h"

#include "core/fixed_behaviour.h"

#include <algorithm>

namespace zorvend {

void PressAt(SelectionState& state, FrameBounds& frame, std::int32_t x, std::int32_t y)
{
    state.StartX = x;
    state.StartY = y;
    frame = FrameBounds{x, y, 0, 0};
    state.Dragging = true;
}

void TrackTo(const SelectionState& state, FrameBounds& frame, std::int32_t x, std::int32_t y)
{
    if (!state.Dragging)
        return;
    frame = FrameBounds{state.StartX, state.StartY, x - state.StartX, y - state.StartY};
}

void ReleaseAt(SelectionState& state, std::int32_t x, std::int32_t y)
{
    state.Dragging = false;
    state.EndX = x;
    state.EndY = y;
}

void ResetFrame(FrameBounds& frame)
{
    frame = kFrameResetBounds;
}

GrabRect MakeGrabRect(const SelectionState& state)
{
    // Pointer positions come as 16-bit values, so the differences cannot overflow.
    return GrabRect{
        std::min(state.StartX, state.EndX),
        std::min(state.StartY, state.EndY),
        state.EndX > state.StartX ? state.EndX - state.StartX : state.StartX - state.EndX,
        state.EndY > state.StartY ? state.EndY - state.StartY : state.StartY - state.EndY,
    };
}

} // namespace zorvend
