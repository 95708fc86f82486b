// The last screenshot's picture: one bitmap in the display's format, cropped by size changes.

#pragma once

#include "capture/bitmap.h"
#include "core/shot_image.h"

#include <cstdint>

namespace zorvend {

// The picture that holds the last screenshot: at most one bitmap in the
// display's format, plus a width and a height. A picture with a zero extent
// records its size but has no pixels.
class HeldPicture {
public:
    // Holds `bitmap` from now on; the bitmap held before is freed.
    void Take(Bitmap bitmap);
    // Hands the held bitmap out and leaves the picture empty (0 x 0), so that
    // the next grab can reuse its storage.
    Bitmap Release();

    // Size changes. The same size changes nothing; a zero extent frees the
    // pixels; otherwise the top-left part of the old picture stays where it
    // was and any new area at the right or bottom is white.
    void SetHeight(std::int32_t height);
    void SetWidth(std::int32_t width);

    std::int32_t Width() const { return width_; }
    std::int32_t Height() const { return height_; }
    bool HasPixels() const { return !bitmap_.Empty(); }

    // The pixels as the JPEG writer reads them; no pixels when either
    // extent is 0.
    ShotImage Image() const;

private:
    void Resize(std::int32_t width, std::int32_t height);

    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    // The display's format as the last bitmap taken had it; new white area
    // is made in it.
    PixelFormat format_ = PixelFormat::Bgrx8888;
    Bitmap bitmap_;
};

} // namespace zorvend
