// Arbitrary pictures through the band encoder: the stream must be libjpeg's, byte for byte.

// Arbitrary pictures through the band encoder: any size up to 320 x 320,
// any pixel format, row padding and order, any bytes (BGRX's unused ones
// included), 1 to 5 bands. The stream must be libjpeg's, byte for byte.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/jpeg/band_jpeg_encoder.h"
#include "core/jpeg/jpeg_writer.h"
#include "core/jpeg/shot_jpeg_encoder.h"

namespace {

using zorvend::PixelFormat;

// The check's finding for each format, and the helper thread, made once.
struct Encoder {
    zorvend::ShotJpegEncoder checked;
    zorvend::WorkerPool pool;
};

Encoder& TheEncoder()
{
    static Encoder encoder;
    return encoder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    const int width = in.ConsumeIntegralInRange(1, 320);
    const int height = in.ConsumeIntegralInRange(1, 320);
    const PixelFormat format = in.PickValueInArray(
        {PixelFormat::Bgrx8888, PixelFormat::Bgr888, PixelFormat::Rgb888, PixelFormat::Rgb565});
    const int bands = in.ConsumeIntegralInRange(1, 5);
    const int padding = in.ConsumeIntegralInRange(0, 7);
    const bool bottomUp = in.ConsumeBool();

    // The rest of the input as the pixels, repeated as often as needed.
    const std::vector<std::uint8_t> bytes = in.ConsumeRemainingBytes<std::uint8_t>();
    const std::ptrdiff_t rowBytes = width * zorvend::BytesPerPixel(format) + padding;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(rowBytes) * height);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = bytes.empty() ? 0 : bytes[i % bytes.size()];
    const zorvend::ShotImage image{width, height, bottomUp ? -rowBytes : rowBytes, format,
                                   pixels.data() + (bottomUp ? (height - 1) * rowBytes : 0)};

    Encoder& encoder = TheEncoder();
    const auto rounding = encoder.checked.RoundingFor(format);
    if (!rounding)
        std::abort(); // the check must pass with the libjpeg this is built with
    if (zorvend::EncodeJpegInBands(image, *rounding, bands, encoder.pool) != zorvend::EncodeJpeg(image))
        std::abort();
    return 0;
}
