// The Wayland grab's pixel walk: from the screen as shown to the buffer's bytes.
#include "platform/wayland/screencopy_pixels.h"

namespace zorvend {

namespace {

bool TurnedByAQuarter(OutputTransform transform)
{
    return (static_cast<std::int32_t>(transform) & 1) != 0;
}

// The byte of the buffer pixel that shows at (x, y) of the buffer's shown
// picture. The flipped transforms mirror the shown picture left to right
// before turning it.
std::ptrdiff_t ByteShownAt(const ScreencopyBuffer& buffer, std::int32_t x, std::int32_t y)
{
    const std::int32_t mirroredX = buffer.ShownWidth() - 1 - x;
    const std::int32_t mirroredY = buffer.ShownHeight() - 1 - y;
    struct {
        std::int32_t Column, Row;
    } at{x, y};
    switch (buffer.Transform) {
    case OutputTransform::Normal:
        break;
    case OutputTransform::Turned90:
        at = {y, mirroredX};
        break;
    case OutputTransform::Turned180:
        at = {mirroredX, mirroredY};
        break;
    case OutputTransform::Turned270:
        at = {mirroredY, x};
        break;
    case OutputTransform::Flipped:
        at = {mirroredX, y};
        break;
    case OutputTransform::Flipped90:
        at = {y, x};
        break;
    case OutputTransform::Flipped180:
        at = {x, mirroredY};
        break;
    case OutputTransform::Flipped270:
        at = {mirroredY, mirroredX};
        break;
    }
    const std::int32_t row = buffer.YInverted ? buffer.Height - 1 - at.Row : at.Row;
    return static_cast<std::ptrdiff_t>(row) * buffer.Stride + static_cast<std::ptrdiff_t>(at.Column) * 4;
}

} // namespace

std::int32_t ScreencopyBuffer::ShownWidth() const
{
    return TurnedByAQuarter(Transform) ? Height : Width;
}

std::int32_t ScreencopyBuffer::ShownHeight() const
{
    return TurnedByAQuarter(Transform) ? Width : Height;
}

PixelWalk WalkShownArea(const ScreencopyBuffer& buffer, const Rect& area)
{
    // Each transform maps the shown picture's rows and columns onto the
    // buffer's: the steps from one pixel are the steps from every pixel.
    const std::ptrdiff_t first = ByteShownAt(buffer, area.Left, area.Top);
    return PixelWalk{first, ByteShownAt(buffer, area.Left + 1, area.Top) - first,
        ByteShownAt(buffer, area.Left, area.Top + 1) - first};
}

} // namespace zorvend
