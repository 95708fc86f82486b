// A grabbed picture as the JPEG writer reads it: a view of pixels in one of the display formats.

#pragma once

#include <cstddef>
#include <cstdint>

namespace zorvend {

// Pixel layouts a display may hold a grabbed picture in, named by the order
// of the bytes in memory.
enum class PixelFormat {
    Bgrx8888, // 4 bytes: blue, green, red, unused (32-bit X11 and Windows)
    Bgr888,   // 3 bytes: blue, green, red (24-bit Windows bitmaps)
    Rgb888,   // 3 bytes: red, green, blue
    Rgb565,   // a 16-bit value in the machine's byte order: red in the top 5 bits, green 6, blue 5
};

// A non-owning view of a grabbed picture: Width x Height pixels, rows top to
// bottom, each row Stride bytes after the previous one (negative for a
// picture stored bottom-up). Pixels is null when either extent is 0.
struct ShotImage {
    std::int32_t Width = 0, Height = 0;
    std::ptrdiff_t Stride = 0;
    PixelFormat Format = PixelFormat::Bgrx8888;
    const std::uint8_t* Pixels = nullptr;
};

// Bytes one pixel takes in `format`.
constexpr std::ptrdiff_t BytesPerPixel(PixelFormat format)
{
    switch (format) {
    case PixelFormat::Bgrx8888: return 4;
    case PixelFormat::Bgr888:
    case PixelFormat::Rgb888: return 3;
    case PixelFormat::Rgb565: return 2;
    }
    return 0;
}

} // namespace zorvend
