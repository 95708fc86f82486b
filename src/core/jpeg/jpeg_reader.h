// The JPEG reader: a screenshot file's pixels as libjpeg decodes them with its usual settings.

#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace zorvend {

// A decoded picture: Width x Height pixels of 8-bit red, green, blue, rows
// packed top to bottom.
struct RgbPicture {
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::vector<std::uint8_t> Rgb;
};

// The pixels of the JPEG stream `jpeg`, decoded with libjpeg's default
// settings, as an image viewer or djpeg shows them. Throws JpegError on a
// stream libjpeg cannot read and OutOfResourcesError when memory runs out.
RgbPicture DecodeJpeg(std::span<const std::uint8_t> jpeg);

} // namespace zorvend
