// A row of MCUs as libjpeg-turbo codes it: YCbCr, 2x2 subsampling, float DCT and quantization.

#pragma once

#include "core/shot_image.h"

#include <array>
#include <cstdint>
#include <vector>

namespace zorvend {

// How the float quantizer turns a scaled coefficient into an integer.
// libjpeg-turbo's x86 SIMD code rounds half to even; its plain C code adds
// 16384.5, truncates and subtracts 16384, which differs on exact halves
// and where the addition itself rounds.
enum class QuantizerRounding {
    HalfToEven,
    AddHalfThenTruncate,
};

// One 8x8 block of quantized coefficients in natural (row by row) order.
struct alignas(16) CoefficientBlock {
    std::array<std::int16_t, 64> Values;
};

// The multipliers of the float quantizer for one table of quantizer steps
// in natural order, as libjpeg computes them: 1 / (step * AAN scale of the
// row * AAN scale of the column * 8), in double, then as float.
std::array<float, 64> FloatQuantizerDivisors(const std::array<std::uint16_t, 64>& steps);

// The float forward DCT and quantization of the 8x8 samples at column `x`
// of `rows`, bit for bit as libjpeg-turbo: the portable form (SSE2 where
// the target has it), and the fastest this CPU has (the same operations in
// AVX2 registers where it has them).
using BlockQuantizer = void (*)(const std::uint8_t* const* rows, int x, const std::array<float, 64>& divisors,
                                CoefficientBlock& block);
BlockQuantizer PortableBlockQuantizer(QuantizerRounding rounding);
BlockQuantizer FastestBlockQuantizer(QuantizerRounding rounding);

// A picture's MCUs as libjpeg codes them at 2x2 chroma subsampling, one row
// of MCUs (16 picture rows) at a time: colour conversion, downsampling with
// libjpeg's edge rules, float forward DCT and quantization, bit for bit as
// libjpeg-turbo does them. Holds the samples of one row of MCUs, nothing
// of the picture's size beyond that.
class McuRowBlocks {
public:
    static constexpr int kBlocksPerMcu = 6; // Y top-left, Y top-right, Y bottom-left, Y bottom-right, Cb, Cr

    // `image` must stay valid while this is used; its extents are at least 1.
    McuRowBlocks(const ShotImage& image, QuantizerRounding rounding, const std::array<float, 64>& lumaDivisors,
                 const std::array<float, 64>& chromaDivisors);

    int McuColumns() const { return mcuColumns_; }
    int McuRows() const { return mcuRows_; }

    // Converts and downsamples the samples of MCUs [firstColumn, endColumn)
    // of row `mcuRow`.
    void Load(int mcuRow, int firstColumn, int endColumn);

    // The blocks of MCU `column` of the loaded row, in coding order, with
    // libjpeg's dummy blocks where the picture ends inside the MCU: zero AC,
    // and the DC of the block coded before them.
    void Quantize(int column, std::array<CoefficientBlock, kBlocksPerMcu>& blocks) const;

private:
    template <PixelFormat format>
    void ConvertRow(int y, int x0, int x1, std::uint8_t* luma, std::uint8_t* cb, std::uint8_t* cr) const;
    void ConvertRowAnyFormat(int y, int x0, int x1, std::uint8_t* luma, std::uint8_t* cb, std::uint8_t* cr) const;

    ShotImage image_;
    BlockQuantizer quantizeBlock_;
    std::array<float, 64> lumaDivisors_, chromaDivisors_;
    int mcuColumns_, mcuRows_;
    int paddedWidth_;         // 16 per MCU column
    int lumaBlockColumns_;    // ceil(width / 8)
    int lumaBlockRows_;       // ceil(height / 8)
    int chromaHeight_;        // ceil(height / 2)
    int loadedRow_ = -1;
    std::vector<std::uint8_t> luma_;                // 16 rows of paddedWidth_
    std::vector<std::uint8_t> cb_, cr_;             // 8 rows of paddedWidth_ / 2
    std::vector<std::uint8_t> fullCb_, fullCr_;     // 2 rows of paddedWidth_ before downsampling
    std::array<const std::uint8_t*, 16> lumaRows_{};
    std::array<const std::uint8_t*, 8> cbRows_{}, crRows_{};
};

} // namespace zorvend
