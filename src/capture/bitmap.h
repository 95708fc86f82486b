// A grab's bitmap: pixels in the display's own format, rows padded to four bytes, reused in place.

#pragma once

#include "core/rect.h"
#include "core/shot_image.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zorvend {

// A picture in one of the display's pixel formats that owns its pixels.
// Rows lie top to bottom, Stride() bytes apart; a row may hold more than
// Width() pixels after a shrink, which keeps the storage as it is.
class Bitmap {
public:
    Bitmap() = default;
    // width x height pixels of unspecified content; an extent of 0 gives
    // an empty bitmap. Throws OutOfResourcesError when the memory is not there.
    Bitmap(std::int32_t width, std::int32_t height, PixelFormat format);

    // Gives the bitmap a new shape with unspecified content. The storage is
    // kept when it already has the size the shape needs, which is the case
    // for grab after grab of the same display.
    void Reshape(std::int32_t width, std::int32_t height, PixelFormat format);
    // Keeps only the top-left width x height pixels (both at least 1),
    // without moving any.
    void Shrink(std::int32_t width, std::int32_t height);
    // Sets every bit of the pixels in `area` (clipped to the bitmap), which
    // is white in every format.
    void FillWhite(const Rect& area);

    bool Empty() const { return width_ == 0 || height_ == 0; }
    std::int32_t Width() const { return width_; }
    std::int32_t Height() const { return height_; }
    std::ptrdiff_t Stride() const { return stride_; }
    PixelFormat Format() const { return format_; }
    std::uint8_t* Row(std::int32_t y) { return pixels_.data() + y * stride_; }
    const std::uint8_t* Row(std::int32_t y) const { return pixels_.data() + y * stride_; }

    ShotImage View() const;

private:
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    std::ptrdiff_t stride_ = 0;
    PixelFormat format_ = PixelFormat::Bgrx8888;
    std::vector<std::uint8_t> pixels_;
};

} // namespace zorvend
