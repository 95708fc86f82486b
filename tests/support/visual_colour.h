// True-colour visuals' pixel values for tests, and BusyScreen, the known picture on the screen.

#pragma once

#include <xcb/xcb.h>

#include <bit>
#include <cstdint>

namespace zorvend::test {

// A true-colour visual's pixel layout: how a colour 0xRRGGBB becomes a pixel
// value, and what the screen then shows, read back to 8 bits a channel the
// way Zorvend's writer reads it (top bits repeated into the low ones when a
// channel has fewer than 8 bits, the top 8 bits when it has more).
class VisualColour {
public:
    explicit VisualColour(const xcb_visualtype_t& visual) : masks_{visual.red_mask, visual.green_mask, visual.blue_mask}
    {
    }

    std::uint32_t Pixel(std::uint32_t rgb) const
    {
        std::uint32_t pixel = 0;
        for (int i = 0; i < 3; ++i) {
            const std::uint32_t channel = rgb >> (16 - 8 * i) & 0xFF;
            const int bits = Bits(masks_[i]);
            const std::uint32_t value =
                bits >= 8 ? (channel << (bits - 8) | channel >> (16 - bits)) : channel >> (8 - bits);
            pixel |= value << std::countr_zero(masks_[i]);
        }
        return pixel;
    }

    std::uint32_t Shown(std::uint32_t rgb) const { return Rgb(Pixel(rgb)); }

    // A pixel value read from the screen as 0xRRGGBB.
    std::uint32_t Rgb(std::uint32_t pixel) const
    {
        std::uint32_t shown = 0;
        for (int i = 0; i < 3; ++i) {
            const int bits = Bits(masks_[i]);
            const std::uint32_t value = (pixel & masks_[i]) >> std::countr_zero(masks_[i]);
            const std::uint32_t channel =
                bits >= 8 ? value >> (bits - 8) : (value << (8 - bits) | value >> (2 * bits - 8)) & 0xFF;
            shown |= channel << (16 - 8 * i);
        }
        return shown;
    }

private:
    static int Bits(std::uint32_t mask) { return std::popcount(mask); }

    std::uint32_t masks_[3];
};

// The root visual of `screen`; null when the server does not describe it.
inline const xcb_visualtype_t* RootVisualOf(const xcb_screen_t* screen)
{
    for (auto depths = xcb_screen_allowed_depths_iterator(screen); depths.rem > 0; xcb_depth_next(&depths))
        for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem > 0; xcb_visualtype_next(&visuals))
            if (visuals.data->visual_id == screen->root_visual)
                return visuals.data;
    return nullptr;
}

// A picture of the whole screen for windows of known content: gradients
// with fine noise, every pixel unlike its neighbours, none of them white or
// near it, 0xRRGGBB at root pixel (x, y).
inline std::uint32_t BusyScreen(std::int32_t x, std::int32_t y)
{
    std::uint32_t h = static_cast<std::uint32_t>(x) * 0x9E3779B1u ^ static_cast<std::uint32_t>(y) * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    const std::uint32_t red = (static_cast<std::uint32_t>(x) / 4 + (h & 31)) % 220;
    const std::uint32_t green = (static_cast<std::uint32_t>(y) / 3 + (h >> 5 & 31)) % 220;
    const std::uint32_t blue = (static_cast<std::uint32_t>(x + y) / 5 + (h >> 10 & 63)) % 220;
    return red << 16 | green << 8 | blue;
}

} // namespace zorvend::test
