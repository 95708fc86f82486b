// The root window's pixel layout in a ZPixmap image, and its conversion to the grab's format.

#include "platform/x11/root_image_format.h"

#include <algorithm>
#include <bit>
#include <stdexcept>
#include <string>

namespace zorvend {

namespace {

// Walks every allowed depth and its visuals for the one whose id is the screen's root visual. It
// returns null when none matches, and the constructor turns that into a throw.
const xcb_visualtype_t* RootVisual(const xcb_screen_t* screen)
{
    for (auto depths = xcb_screen_allowed_depths_iterator(screen); depths.rem > 0; xcb_depth_next(&depths)) {
        for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem > 0; xcb_visualtype_next(&visuals)) {
            if (visuals.data->visual_id == screen->root_visual)
                return visuals.data;
        }
    }
    return nullptr;
}

// The setup's pixmap format for the root depth gives bits per pixel and scanline pad, since a
// depth alone does not fix how many bits each pixel takes.
const xcb_format_t* PixmapFormat(const xcb_setup_t* setup, std::uint8_t depth)
{
    for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem > 0; xcb_format_next(&formats)) {
        if (formats.data->depth == depth)
            return formats.data;
    }
    return nullptr;
}

// A channel value of `bits` bits widened or cut to 8 bits.
std::uint8_t EightBits(std::uint32_t value, int bits)
{
    // Wider channels keep their top 8 bits: a 10-bit 1023 gives 1023 >> 2 = 255.
    if (bits >= 8)
        return static_cast<std::uint8_t>(value >> (bits - 8));
    // Narrower channels repeat their value until at least 8 bits are filled, then drop the surplus
    // low bits. For 5 bits, 16 (10000) becomes 1000010000, and >> 2 gives 132.
    std::uint32_t repeated = 0;
    int filled = 0;
    for (; filled < 8; filled += bits)
        repeated = repeated << bits | value;
    return static_cast<std::uint8_t>(repeated >> (filled - 8));
}

} // namespace

RootImageFormat::RootImageFormat(const xcb_setup_t* setup, const xcb_screen_t* screen)
{
    const xcb_visualtype_t* visual = RootVisual(screen);
    const xcb_format_t* pixmap = PixmapFormat(setup, screen->root_depth);
    if (!visual || !pixmap)
        throw std::runtime_error("The X server does not describe its root visual");
    bitsPerPixel_ = pixmap->bits_per_pixel;
    scanlinePad_ = pixmap->scanline_pad;

    const bool trueColour =
        visual->_class == XCB_VISUAL_CLASS_TRUE_COLOR || visual->_class == XCB_VISUAL_CLASS_DIRECT_COLOR;
    const bool littleEndian = setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
    // ConvertRow reads bitsPerPixel/8 whole bytes a pixel, so any other pixel size is refused
    // here.
    const bool wholeBytes = bitsPerPixel_ == 16 || bitsPerPixel_ == 24 || bitsPerPixel_ == 32;
    if (!trueColour || !littleEndian || !wholeBytes || !visual->red_mask || !visual->green_mask ||
        !visual->blue_mask)
        throw std::runtime_error("The display's pixel format (depth " + std::to_string(screen->root_depth) + ", " +
                                 std::to_string(bitsPerPixel_) + " bits per pixel, " +
                                 (trueColour ? "big-endian" : "colour-mapped") + ") is not supported");

    const std::uint32_t masks[] = {visual->red_mask, visual->green_mask, visual->blue_mask};
    for (int i = 0; i < 3; ++i) {
        Channel& channel = channels_[i];
        channel.mask = masks[i];
        // Shift is the mask's lowest set bit and bits its width: green 0x7E0 gives shift 5 and 6
        // bits.
        channel.shift = std::countr_zero(masks[i]);
        const int bits = std::popcount(masks[i]);
        // The table below holds 2^bits entries, so this cap keeps each at 65536 bytes at most.
        if (bits > 16)
            throw std::runtime_error("The display's pixel format (" + std::to_string(bits) +
                                     " bits a channel) is not supported");
        channel.eightBits.resize(std::size_t{1} << bits);
        for (std::uint32_t value = 0; value < channel.eightBits.size(); ++value)
            channel.eightBits[value] = EightBits(value, bits);
        // Quantization is the largest step between neighbouring 8-bit values over all channels. A
        // 5-bit channel gives 255/31 = 8 and a 6-bit one 255/63 = 4, so 5-6-5 yields 8; channels
        // of 8 bits or more add nothing.
        if (bits < 8)
            quantization_ = std::max(quantization_, 255 / ((1 << bits) - 1));
    }

    const auto are = [&](std::uint32_t red, std::uint32_t green, std::uint32_t blue) {
        return masks[0] == red && masks[1] == green && masks[2] == blue;
    };
    // Known layouts pass through as they come. Any other, such as 16-bit 5-5-5 (0x7C00, 0x3E0,
    // 0x1F), sets converts_ and keeps the Bgrx8888 default.
    if (bitsPerPixel_ == 32 && are(0xFF0000, 0xFF00, 0xFF))
        format_ = PixelFormat::Bgrx8888;
    else if (bitsPerPixel_ == 24 && are(0xFF0000, 0xFF00, 0xFF))
        format_ = PixelFormat::Bgr888;
    else if (bitsPerPixel_ == 24 && are(0xFF, 0xFF00, 0xFF0000))
        format_ = PixelFormat::Rgb888;
    else if (bitsPerPixel_ == 16 && are(0xF800, 0x7E0, 0x1F))
        format_ = PixelFormat::Rgb565;
    else
        converts_ = true;
}

std::size_t RootImageFormat::RowBytes(std::int32_t width) const
{
    const std::size_t bits = static_cast<std::size_t>(width) * static_cast<std::size_t>(bitsPerPixel_);
    const auto pad = static_cast<std::size_t>(scanlinePad_);
    // Each row rounds up to whole scanline pads: width 3 at 24 bits with a 32-bit pad is 72 bits,
    // rounded to 96, giving 12 bytes.
    return (bits + pad - 1) / pad * pad / 8;
}

std::uint32_t RootImageFormat::Rgb(std::uint32_t pixel) const
{
    std::uint32_t rgb = 0;
    // Red goes in first, so after three shifts the result is 0xRRGGBB.
    for (const Channel& channel : channels_)
        rgb = rgb << 8 | channel.eightBits[(pixel & channel.mask) >> channel.shift];
    return rgb;
}

void RootImageFormat::ConvertRow(const std::uint8_t* in, std::uint8_t* out, std::int32_t width) const
{
    const auto bytes = static_cast<std::size_t>(bitsPerPixel_ / 8);
    // Input advances bitsPerPixel/8 bytes a pixel, while output always advances 4.
    for (std::int32_t x = 0; x < width; ++x, in += bytes, out += 4) {
        // The server's byte order is least significant first.
        std::uint32_t pixel = 0;
        for (std::size_t i = 0; i < bytes; ++i)
            pixel |= std::uint32_t{in[i]} << (8 * i);
        const std::uint32_t rgb = Rgb(pixel);
        // Bgrx byte order: blue, green and red, then a zero pad byte.
        out[0] = static_cast<std::uint8_t>(rgb);
        out[1] = static_cast<std::uint8_t>(rgb >> 8);
        out[2] = static_cast<std::uint8_t>(rgb >> 16);
        out[3] = 0;
    }
}

} // namespace zorvend
