// The captures' JPEG encoder: bands on both cores where a start-up check proves libjpeg's bytes.

#include "core/jpeg/shot_jpeg_encoder.h"

#include "core/errors.h"
#include "core/jpeg/band_jpeg_encoder.h"
#include "core/jpeg/jpeg_writer.h"

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <exception>

namespace zorvend {
namespace {

constexpr PixelFormat kFormats[] = {PixelFormat::Bgrx8888, PixelFormat::Bgr888, PixelFormat::Rgb888,
                                    PixelFormat::Rgb565};

std::size_t IndexOf(PixelFormat format)
{
    return static_cast<std::size_t>(format);
}

// The rounding under which the bands give libjpeg's bytes for `format`,
// trying `first` first; none when neither does.
std::optional<QuantizerRounding> MatchingRounding(PixelFormat format, QuantizerRounding first, WorkerPool& pool)
{
    const ProbePicture probe = MakeProbePicture(format);
    const std::vector<std::uint8_t> expected = EncodeJpeg(probe.image);
    const QuantizerRounding second = first == QuantizerRounding::HalfToEven ? QuantizerRounding::AddHalfThenTruncate
                                                                            : QuantizerRounding::HalfToEven;
    for (const QuantizerRounding rounding : {first, second}) {
        if (EncodeJpegInBands(probe.image, rounding, 2, pool) == expected)
            return rounding;
    }
    return std::nullopt;
}

} // namespace

ProbePicture MakeProbePicture(PixelFormat format)
{
    constexpr int kWidth = 61, kHeight = 45;
    ProbePicture probe;
    const std::ptrdiff_t stride = kWidth * BytesPerPixel(format);
    probe.pixels.resize(static_cast<std::size_t>(stride) * kHeight);
    std::uint32_t state = 0x2545F491;
    for (std::uint8_t& byte : probe.pixels) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        byte = static_cast<std::uint8_t>(state >> 24);
    }
    probe.image = ShotImage{kWidth, kHeight, stride, format, probe.pixels.data()};
    return probe;
}

ShotJpegEncoder::ShotJpegEncoder()
{
#if FLT_EVAL_METHOD == 0
    try {
        pool_ = std::make_unique<WorkerPool>();
        std::optional<QuantizerRounding> found;
        for (const PixelFormat format : kFormats) {
            found = MatchingRounding(format, found.value_or(QuantizerRounding::HalfToEven), *pool_);
            roundings_[IndexOf(format)] = found;
        }
    } catch (const std::exception&) {
        // No helper thread, or no memory or a libjpeg error in the check:
        // the formats not proven go to EncodeJpeg.
    }
#endif
}

std::optional<QuantizerRounding> ShotJpegEncoder::RoundingFor(PixelFormat format) const
{
    return roundings_[IndexOf(format)];
}

int ShotJpegEncoder::BandsFor(const ShotImage& image)
{
    // Measured on two idle cores (bench/run_jpeg_bench.sh and FINDINGS):
    // below about 384 x 384 pixels waking the helper and joining the bands
    // cost more than the second core gains. Bands of 8 MCU rows let the
    // calling thread take over what a busy helper has not started.
    constexpr std::int64_t kParallelFromPixels = 384 * 384;
    constexpr int kMcuRowsPerBand = 8;
    if (static_cast<std::int64_t>(image.Width) * image.Height < kParallelFromPixels)
        return 1;
    return std::max(2, (image.Height + 16 * kMcuRowsPerBand - 1) / (16 * kMcuRowsPerBand));
}

std::vector<std::uint8_t> ShotJpegEncoder::Encode(const ShotImage& image)
{
    const std::optional<QuantizerRounding> rounding = RoundingFor(image.Format);
    const int bands = BandsFor(image);
    if (!rounding || bands < 2)
        return EncodeJpeg(image);
    return EncodeJpegInBands(image, *rounding, bands, *pool_);
}

} // namespace zorvend
