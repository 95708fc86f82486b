// The captures' JPEG encoder: bands on both cores where a start-up check proves libjpeg's bytes.

#pragma once

#include "core/jpeg/mcu_row_blocks.h"
#include "core/jpeg/worker_pool.h"
#include "core/shot_image.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace zorvend {

// The picture the start-up check codes both ways: noise, with partial MCUs
// at the right and the bottom, in `format`.
struct ProbePicture {
    std::vector<std::uint8_t> pixels;
    ShotImage image;
};
ProbePicture MakeProbePicture(PixelFormat format);

// Writes EncodeJpeg's stream for captures, on both cores where that is
// proven to give the same bytes. At construction it starts a helper thread
// and codes the probe picture in every pixel format with libjpeg and with
// EncodeJpegInBands under each quantizer rounding: the rounding whose bytes
// equal libjpeg's in a format is used for that format. Without a helper
// thread, on a target whose float arithmetic is wider than float, or where
// no rounding gives libjpeg's bytes, everything goes to EncodeJpeg.
class ShotJpegEncoder {
public:
    ShotJpegEncoder();

    // EncodeJpeg(image)'s bytes; in bands on both cores when the picture is
    // large enough to gain and its format passed the check.
    std::vector<std::uint8_t> Encode(const ShotImage& image);

    // The rounding the check found for `format`; none when pictures in it
    // always go to EncodeJpeg.
    std::optional<QuantizerRounding> RoundingFor(PixelFormat format) const;

    // How many bands a picture is coded in; 1 means EncodeJpeg.
    static int BandsFor(const ShotImage& image);

private:
    std::unique_ptr<WorkerPool> pool_;
    std::array<std::optional<QuantizerRounding>, 4> roundings_; // by PixelFormat
};

} // namespace zorvend
