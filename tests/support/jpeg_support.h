// Pictures and a plain libjpeg codec for checking and measuring the writer.

#pragma once

#include <cstdint>
#include <span>
#include <vector>

// Pictures and a plain libjpeg codec for checking and measuring the writer.
namespace zorvend::test {

// A deterministic, photo-like picture (gradients, texture, noise and hard
// edges) as 32-bit blue, green, red, unused pixels, rows packed.
std::vector<std::uint8_t> BusyPicture(int width, int height);

// A deterministic desktop: a gradient wallpaper, icons, and overlapping
// windows with title bars, flat panels and lines of small dark text with
// grey edges, as 32-bit blue, green, red, unused pixels, rows packed.
std::vector<std::uint8_t> DesktopPicture(int width, int height);

// The same picture as 8-bit red, green, blue.
std::vector<std::uint8_t> BgrxToRgb(std::span<const std::uint8_t> bgrx);

// The textbook libjpeg encode of packed red, green, blue rows with the
// writer's settings: float DCT, quality 100 baseline, all tables, into
// libjpeg's own memory destination.
std::vector<std::uint8_t> EncodeRgbReference(int width, int height, const std::uint8_t* rgb);

// libjpeg's Huffman coding alone: the stream of the writer's settings for a
// `width` x `height` picture whose quantized coefficients are given (Y, Cb,
// Cr; each component's blocks row by row in natural order, 64 per block, as
// many as libjpeg's jpeg_write_coefficients takes), into libjpeg's own
// memory destination.
std::vector<std::uint8_t> EncodeCoefficientsReference(int width, int height,
                                                      const std::vector<std::vector<std::int16_t>>& components);

struct DecodedImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb; // packed rows of red, green, blue
};

// Decodes with libjpeg's decompressor. Chroma is upsampled without
// smoothing, so flat areas aligned to 16 pixels decode flat.
DecodedImage DecodeJpeg(std::span<const std::uint8_t> jpeg);

} // namespace zorvend::test
