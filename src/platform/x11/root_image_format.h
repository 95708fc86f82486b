// The root window's pixel layout in a ZPixmap image, and its conversion to the grab's format.

#pragma once

#include "core/shot_image.h"

#include <xcb/xcb.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zorvend {

// How the server lays out the root window's pixels in a ZPixmap image, and
// the PixelFormat a grab delivers them in. Layouts that a PixelFormat
// describes (32-bit BGRX, 24-bit, 16-bit 5-6-5) are delivered as they come;
// any other true-colour layout of 16, 24 or 32 bits a pixel (depth 15's
// 5-5-5, depth 30's 10 bits a channel) is converted to Bgrx8888 as it is
// copied (Converts()).
class RootImageFormat {
public:
    // Describes the root visual's image layout as it comes from the server.
    // Throws for one that cannot be read as true colour (a colour-mapped
    // visual such as depth 8's, or a big-endian server).
    RootImageFormat(const xcb_setup_t* setup, const xcb_screen_t* screen);

    PixelFormat Format() const { return format_; }
    int BitsPerPixel() const { return bitsPerPixel_; }
    std::size_t RowBytes(std::int32_t width) const;

    // Whether the server's pixels are converted to Format().
    bool Converts() const { return converts_; }
    // `width` of the server's pixels at `in` converted to Bgrx8888 at `out`:
    // each channel scaled to 8 bits as the JPEG writer widens 5-6-5 (top
    // bits repeated into the low ones), or cut to its top 8 bits when wider.
    void ConvertRow(const std::uint8_t* in, std::uint8_t* out, std::int32_t width) const;
    // One server pixel value as 0xRRGGBB, by the same rule.
    std::uint32_t Rgb(std::uint32_t pixel) const;
    // The largest difference that rule can make between a colour and what
    // the screen shows of it, in any 8-bit channel.
    int Quantization() const { return quantization_; }

private:
    struct Channel {
        int shift = 0;
        std::uint32_t mask = 0;
        // 8-bit value of each of the channel's own values.
        std::vector<std::uint8_t> eightBits;
    };

    PixelFormat format_ = PixelFormat::Bgrx8888;
    int bitsPerPixel_ = 32;
    int scanlinePad_ = 32;
    bool converts_ = false;
    int quantization_ = 0;
    std::array<Channel, 3> channels_; // red, green, blue
};

} // namespace zorvend
