// A grabbed picture's pixels as numbers, for tests: any format, white, 5-6-5 colours.

#pragma once

#include "core/shot_image.h"

#include <cstdint>
#include <cstring>

namespace zorvend::test {

// The pixel at (x, y) as one number: 0xRRGGBB for the 24- and 32-bit
// formats, the raw 16-bit value for Rgb565.
inline std::uint32_t PixelAt(const ShotImage& image, std::int32_t x, std::int32_t y)
{
    const std::uint8_t* row = image.Pixels + y * image.Stride;
    switch (image.Format) {
    case PixelFormat::Bgrx8888:
        return std::uint32_t{row[x * 4 + 2]} << 16 | std::uint32_t{row[x * 4 + 1]} << 8 | row[x * 4];
    case PixelFormat::Bgr888:
        return std::uint32_t{row[x * 3 + 2]} << 16 | std::uint32_t{row[x * 3 + 1]} << 8 | row[x * 3];
    case PixelFormat::Rgb888:
        return std::uint32_t{row[x * 3]} << 16 | std::uint32_t{row[x * 3 + 1]} << 8 | row[x * 3 + 2];
    case PixelFormat::Rgb565: {
        std::uint16_t value = 0;
        std::memcpy(&value, row + x * 2, 2);
        return value;
    }
    }
    return 0;
}

// White as PixelAt reports it.
inline std::uint32_t WhiteIn(PixelFormat format)
{
    return format == PixelFormat::Rgb565 ? 0xFFFF : 0xFFFFFF;
}

// 0xRRGGBB as a 16-bit display holds it.
inline std::uint32_t ToRgb565(std::uint32_t rgb)
{
    return (rgb >> 19 & 0x1F) << 11 | (rgb >> 10 & 0x3F) << 5 | (rgb >> 3 & 0x1F);
}

} // namespace zorvend::test
