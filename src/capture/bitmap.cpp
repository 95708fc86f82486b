// A grab's bitmap: pixels in the display's own format, rows padded to four bytes, reused in place.

#include "capture/bitmap.h"

#include "core/errors.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

namespace zorvend {

Bitmap::Bitmap(std::int32_t width, std::int32_t height, PixelFormat format)
{
    Reshape(width, height, format);
}

void Bitmap::Reshape(std::int32_t width, std::int32_t height, PixelFormat format)
{
    if (width < 0 || height < 0)
        throw std::invalid_argument("negative bitmap size");
    if (width == 0 || height == 0) {
        *this = Bitmap();
        format_ = format;
        return;
    }
    // Rows padded to four bytes, as display bitmaps have them.
    const auto rowBytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(BytesPerPixel(format));
    const std::size_t stride = (rowBytes + 3) / 4 * 4;
    const std::size_t size = stride * static_cast<std::size_t>(height);
    if (pixels_.size() != size) {
        // A bitmap the system cannot provide is an error like the platform's
        // own, and leaves this one as it was.
        if (size > pixels_.max_size())
            throw OutOfResourcesError();
        try {
            pixels_ = std::vector<std::uint8_t>(size);
        } catch (const std::bad_alloc&) {
            throw OutOfResourcesError();
        }
    }
    width_ = width;
    height_ = height;
    stride_ = static_cast<std::ptrdiff_t>(stride);
    format_ = format;
}

void Bitmap::Shrink(std::int32_t width, std::int32_t height)
{
    if (width <= 0 || height <= 0 || width > width_ || height > height_)
        throw std::invalid_argument("a shrink keeps a non-empty part of the bitmap");
    width_ = width;
    height_ = height;
}

void Bitmap::FillWhite(const Rect& area)
{
    const std::int32_t left = std::max(area.Left, 0);
    const std::int32_t top = std::max(area.Top, 0);
    const std::int32_t right = static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{area.Left} + area.Width, width_));
    const std::int32_t bottom = static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{area.Top} + area.Height, height_));
    if (left >= right || top >= bottom)
        return;
    const std::ptrdiff_t bytes = BytesPerPixel(format_);
    for (std::int32_t y = top; y < bottom; ++y)
        std::memset(Row(y) + std::ptrdiff_t{left} * bytes, 0xFF, static_cast<std::size_t>(right - left) * bytes);
}

ShotImage Bitmap::View() const
{
    return ShotImage{width_, height_, stride_, format_, Empty() ? nullptr : pixels_.data()};
}

} // namespace zorvend
