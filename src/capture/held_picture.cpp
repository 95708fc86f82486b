// The last screenshot's picture: one bitmap in the display's format, cropped by size changes.

#include "capture/held_picture.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace zorvend {

void HeldPicture::Take(Bitmap bitmap)
{
    // Size and format are read before the move leaves `bitmap` empty.
    width_ = bitmap.Width();
    height_ = bitmap.Height();
    format_ = bitmap.Format();
    bitmap_ = std::move(bitmap);
}

Bitmap HeldPicture::Release()
{
    // The format is kept, so growing this empty picture later still uses the last display's
    // format.
    width_ = 0;
    height_ = 0;
    return std::exchange(bitmap_, Bitmap());
}

void HeldPicture::SetHeight(std::int32_t height)
{
    Resize(width_, height);
}

void HeldPicture::SetWidth(std::int32_t width)
{
    Resize(width, height_);
}

void HeldPicture::Resize(std::int32_t width, std::int32_t height)
{
    if (width < 0 || height < 0)
        throw std::invalid_argument("negative picture size");
    // The same size returns here, leaving the pixels and their storage untouched.
    if (width == width_ && height == height_)
        return;
    if (width == 0 || height == 0) {
        bitmap_ = Bitmap();
    } else if (!bitmap_.Empty() && width <= width_ && height <= height_) {
        // Keeping the top-left part needs no copy: the rows stay where they are.
        bitmap_.Shrink(width, height);
    } else {
        // Growing in either direction copies the pixels. With no pixels held (after Release, say),
        // the kept part is 0 x 0 and the whole new bitmap is white. For example, 4x3 to 6x2 copies
        // two rows of four pixels, whitens columns 4-5 of those rows, and leaves an empty bottom
        // band.
        Bitmap grown(width, height, format_);
        const std::int32_t keptWidth = std::min(width, bitmap_.Width());
        const std::int32_t keptHeight = std::min(height, bitmap_.Height());
        const auto keptBytes = static_cast<std::size_t>(keptWidth) * static_cast<std::size_t>(BytesPerPixel(format_));
        for (std::int32_t y = 0; y < keptHeight; ++y)
            std::memcpy(grown.Row(y), bitmap_.Row(y), keptBytes);
        grown.FillWhite({keptWidth, 0, width - keptWidth, keptHeight});
        grown.FillWhite({0, keptHeight, width, height - keptHeight});
        bitmap_ = std::move(grown);
    }
    width_ = width;
    height_ = height;
}

ShotImage HeldPicture::Image() const
{
    // A zero extent reports its size with null pixels and stride 0.
    if (bitmap_.Empty())
        return ShotImage{width_, height_, 0, format_, nullptr};
    return bitmap_.View();
}

} // namespace zorvend
