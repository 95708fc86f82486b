// A row of MCUs as libjpeg-turbo codes it: YCbCr, 2x2 subsampling, float DCT and quantization.

// Compiled with -ffp-contract=off: a fused multiply-add in the DCT would
// round differently from libjpeg's separate multiply and add.
#include "core/jpeg/mcu_row_blocks.h"

#include <algorithm>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
// AVX2 where GCC keeps 32-byte stack alignment: not on Windows, where it
// may spill AVX registers to unaligned stack slots (GCC bug 54412).
#if (defined(__x86_64__) || defined(__i386__)) && !defined(_WIN32)
#define ZORVEND_AVX2_DCT 1
#include <immintrin.h>
#endif

namespace zorvend {
namespace {

// Four floats or ints in one register where the target has such registers;
// element-wise operations round exactly as their scalar forms.
using Float4 = float __attribute__((vector_size(16)));
using Int4 = std::int32_t __attribute__((vector_size(16)));
using Bytes4 = std::uint8_t __attribute__((vector_size(4)));
using Short4 = std::int16_t __attribute__((vector_size(8)));

struct Row8 {
    Float4 lo, hi; // elements 0-3 and 4-7
};

#define ZORVEND_INLINE inline __attribute__((always_inline))

// Turns rows into columns: element i of row r becomes element r of row i.
ZORVEND_INLINE void Transpose4(Float4& a, Float4& b, Float4& c, Float4& d)
{
    const Float4 t0 = __builtin_shufflevector(a, b, 0, 4, 1, 5);
    const Float4 t1 = __builtin_shufflevector(a, b, 2, 6, 3, 7);
    const Float4 t2 = __builtin_shufflevector(c, d, 0, 4, 1, 5);
    const Float4 t3 = __builtin_shufflevector(c, d, 2, 6, 3, 7);
    a = __builtin_shufflevector(t0, t2, 0, 1, 4, 5);
    b = __builtin_shufflevector(t0, t2, 2, 3, 6, 7);
    c = __builtin_shufflevector(t1, t3, 0, 1, 4, 5);
    d = __builtin_shufflevector(t1, t3, 2, 3, 6, 7);
}

ZORVEND_INLINE void Transpose8(std::array<Row8, 8>& m)
{
    Transpose4(m[0].lo, m[1].lo, m[2].lo, m[3].lo);
    Transpose4(m[4].hi, m[5].hi, m[6].hi, m[7].hi);
    Transpose4(m[0].hi, m[1].hi, m[2].hi, m[3].hi);
    Transpose4(m[4].lo, m[5].lo, m[6].lo, m[7].lo);
    for (int i = 0; i < 4; ++i)
        std::swap(m[i].hi, m[i + 4].lo);
}

// libjpeg's float AAN DCT on eight inputs, each a vector of independent
// lanes: the same operations in the same order, so each lane rounds as
// libjpeg's scalar code does.
template <typename V>
ZORVEND_INLINE void Dct8(V& d0, V& d1, V& d2, V& d3, V& d4, V& d5, V& d6, V& d7)
{
    const V tmp0 = d0 + d7, tmp7 = d0 - d7;
    const V tmp1 = d1 + d6, tmp6 = d1 - d6;
    const V tmp2 = d2 + d5, tmp5 = d2 - d5;
    const V tmp3 = d3 + d4, tmp4 = d3 - d4;

    V tmp10 = tmp0 + tmp3;
    const V tmp13 = tmp0 - tmp3;
    V tmp11 = tmp1 + tmp2;
    V tmp12 = tmp1 - tmp2;
    d0 = tmp10 + tmp11;
    d4 = tmp10 - tmp11;
    const V z1 = (tmp12 + tmp13) * 0.707106781f;
    d2 = tmp13 + z1;
    d6 = tmp13 - z1;

    tmp10 = tmp4 + tmp5;
    tmp11 = tmp5 + tmp6;
    tmp12 = tmp6 + tmp7;
    const V z5 = (tmp10 - tmp12) * 0.382683433f;
    const V z2 = 0.541196100f * tmp10 + z5;
    const V z4 = 1.306562965f * tmp12 + z5;
    const V z3 = tmp11 * 0.707106781f;
    const V z11 = tmp7 + z3;
    const V z13 = tmp7 - z3;
    d5 = z13 + z2;
    d3 = z13 - z2;
    d1 = z11 + z4;
    d7 = z11 - z4;
}

ZORVEND_INLINE void Dct8Lanes(std::array<Row8, 8>& m)
{
    Dct8(m[0].lo, m[1].lo, m[2].lo, m[3].lo, m[4].lo, m[5].lo, m[6].lo, m[7].lo);
    Dct8(m[0].hi, m[1].hi, m[2].hi, m[3].hi, m[4].hi, m[5].hi, m[6].hi, m[7].hi);
}

// The nearest integer, ties to even, as the SIMD quantizer's conversion
// does: adding and taking away 1.5 * 2^23 leaves a float with no fraction
// bits, rounded by the addition (coefficients stay far below 2^22).
ZORVEND_INLINE Int4 RoundHalfToEven(Float4 v)
{
    const Float4 magic = Float4{} + 12582912.0f;
    return __builtin_convertvector((v + magic) - magic, Int4);
}

// libjpeg's plain C rounding: (int)(v + 16384.5f) - 16384.
ZORVEND_INLINE Int4 RoundAddHalfThenTruncate(Float4 v)
{
    return __builtin_convertvector(v + 16384.5f, Int4) - 16384;
}

// Full-range YCbCr from red, green and blue, in libjpeg's 16-bit fixed
// point with its rounding (a half for Y, a half less one for Cb and Cr).
struct Ycc {
    std::uint8_t y, cb, cr;
};

inline Ycc ToYcc(int r, int g, int b)
{
    constexpr int kHalf = 1 << 15, kCentre = 128 << 16;
    return {static_cast<std::uint8_t>((19595 * r + 38470 * g + 7471 * b + kHalf) >> 16),
            static_cast<std::uint8_t>((-11059 * r - 21709 * g + 32768 * b + kCentre + kHalf - 1) >> 16),
            static_cast<std::uint8_t>((32768 * r - 27439 * g - 5329 * b + kCentre + kHalf - 1) >> 16)};
}

template <PixelFormat format>
inline Ycc PixelYcc(const std::uint8_t* p)
{
    if constexpr (format == PixelFormat::Bgrx8888 || format == PixelFormat::Bgr888) {
        return ToYcc(p[2], p[1], p[0]);
    } else if constexpr (format == PixelFormat::Rgb888) {
        return ToYcc(p[0], p[1], p[2]);
    } else {
        std::uint16_t v;
        std::memcpy(&v, p, sizeof v);
        const int r = v >> 11, g = (v >> 5) & 0x3F, b = v & 0x1F;
        return ToYcc(r << 3 | r >> 2, g << 2 | g >> 4, b << 3 | b >> 2);
    }
}

#ifdef __SSE2__
// The sums of the products of pixels' 16-bit blue, green, red, unused with
// the pairs in `weights`, for four pixels given as two halves.
ZORVEND_INLINE __m128i WeightedSums(__m128i lo, __m128i hi, __m128i weights)
{
    const __m128 a = _mm_castsi128_ps(_mm_madd_epi16(lo, weights));
    const __m128 b = _mm_castsi128_ps(_mm_madd_epi16(hi, weights));
    return _mm_add_epi32(_mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0))),
                         _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1))));
}

// ToYcc for four BGRX pixels: the same integer sums, with the weights too
// large for 16 bits split into a power of two and a remainder.
ZORVEND_INLINE void BgrxToYcc4(__m128i pixels, __m128i& y, __m128i& cb, __m128i& cr)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i lo = _mm_unpacklo_epi8(pixels, zero), hi = _mm_unpackhi_epi8(pixels, zero);
    const __m128i byteMask = _mm_set1_epi32(0xFF);
    const __m128i half = _mm_set1_epi32(1 << 15), centre = _mm_set1_epi32((128 << 16) + (1 << 15) - 1);
    // 38470 green = 65536 green - 27066 green
    const __m128i green16 = _mm_slli_epi32(_mm_and_si128(_mm_srli_epi32(pixels, 8), byteMask), 16);
    y = WeightedSums(lo, hi, _mm_setr_epi16(7471, -27066, 19595, 0, 7471, -27066, 19595, 0));
    y = _mm_srli_epi32(_mm_add_epi32(_mm_add_epi32(y, green16), half), 16);
    const __m128i blue15 = _mm_slli_epi32(_mm_and_si128(pixels, byteMask), 15);
    cb = WeightedSums(lo, hi, _mm_setr_epi16(0, -21709, -11059, 0, 0, -21709, -11059, 0));
    cb = _mm_srli_epi32(_mm_add_epi32(_mm_add_epi32(cb, blue15), centre), 16);
    const __m128i red15 = _mm_slli_epi32(_mm_and_si128(_mm_srli_epi32(pixels, 16), byteMask), 15);
    cr = WeightedSums(lo, hi, _mm_setr_epi16(-5329, -27439, 0, 0, -5329, -27439, 0, 0));
    cr = _mm_srli_epi32(_mm_add_epi32(_mm_add_epi32(cr, red15), centre), 16);
}

// Eight downsampled samples from 16 columns of two rows: the mean of each
// 2x2 square, rounded with the bias 1, 2, 1, 2, ... as libjpeg does.
ZORVEND_INLINE void Downsample8(const std::uint8_t* upper, const std::uint8_t* lower, std::uint8_t* out)
{
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(upper));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lower));
    const __m128i evenBytes = _mm_set1_epi16(0xFF);
    const __m128i sums = _mm_add_epi16(_mm_add_epi16(_mm_and_si128(a, evenBytes), _mm_srli_epi16(a, 8)),
                                       _mm_add_epi16(_mm_and_si128(b, evenBytes), _mm_srli_epi16(b, 8)));
    const __m128i biased = _mm_srli_epi16(_mm_add_epi16(sums, _mm_setr_epi16(1, 2, 1, 2, 1, 2, 1, 2)), 2);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(biased, biased));
}

// Eight 32-bit values below 256 as eight bytes.
ZORVEND_INLINE void Store8(std::uint8_t* out, __m128i a, __m128i b)
{
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(a, b), _mm_setzero_si128());
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), bytes);
}
#endif

} // namespace

std::array<float, 64> FloatQuantizerDivisors(const std::array<std::uint16_t, 64>& steps)
{
    static constexpr double kAanScale[8] = {1.0, 1.387039845, 1.306562965, 1.175875602,
                                            1.0, 0.785694958, 0.541196100, 0.275899379};
    std::array<float, 64> divisors{};
    for (int row = 0; row < 8; ++row) {
        for (int column = 0; column < 8; ++column) {
            const int i = row * 8 + column;
            divisors[i] = static_cast<float>(
                1.0 / (static_cast<double>(steps[i]) * kAanScale[row] * kAanScale[column] * 8.0));
        }
    }
    return divisors;
}

McuRowBlocks::McuRowBlocks(const ShotImage& image, QuantizerRounding rounding,
                           const std::array<float, 64>& lumaDivisors, const std::array<float, 64>& chromaDivisors)
    : image_(image),
      quantizeBlock_(FastestBlockQuantizer(rounding)),
      lumaDivisors_(lumaDivisors),
      chromaDivisors_(chromaDivisors),
      mcuColumns_((image.Width + 15) / 16),
      mcuRows_((image.Height + 15) / 16),
      paddedWidth_(mcuColumns_ * 16),
      lumaBlockColumns_((image.Width + 7) / 8),
      lumaBlockRows_((image.Height + 7) / 8),
      chromaHeight_((image.Height + 1) / 2),
      luma_(static_cast<std::size_t>(paddedWidth_) * 16),
      cb_(static_cast<std::size_t>(paddedWidth_) * 4),
      cr_(static_cast<std::size_t>(paddedWidth_) * 4),
      fullCb_(static_cast<std::size_t>(paddedWidth_) * 2),
      fullCr_(static_cast<std::size_t>(paddedWidth_) * 2)
{
}

template <PixelFormat format>
void McuRowBlocks::ConvertRow(int y, int x0, int x1, std::uint8_t* luma, std::uint8_t* cb, std::uint8_t* cr) const
{
    constexpr std::ptrdiff_t kStep = BytesPerPixel(format);
    const std::uint8_t* in = image_.Pixels + y * image_.Stride + x0 * kStep;
    const int end = std::min(x1, image_.Width);
    int x = x0;
#ifdef __SSE2__
    if constexpr (format == PixelFormat::Bgrx8888) {
        for (; x + 8 <= end; x += 8, in += 32) {
            __m128i y0, cb0, cr0, y1, cb1, cr1;
            BgrxToYcc4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in)), y0, cb0, cr0);
            BgrxToYcc4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16)), y1, cb1, cr1);
            Store8(luma + x, y0, y1);
            Store8(cb + x, cb0, cb1);
            Store8(cr + x, cr0, cr1);
        }
    }
#endif
    for (; x < end; ++x, in += kStep) {
        const Ycc c = PixelYcc<format>(in);
        luma[x] = c.y;
        cb[x] = c.cb;
        cr[x] = c.cr;
    }
    // The right edge is the last column repeated, before downsampling.
    for (x = end; x < x1; ++x) {
        luma[x] = luma[end - 1];
        cb[x] = cb[end - 1];
        cr[x] = cr[end - 1];
    }
}

void McuRowBlocks::ConvertRowAnyFormat(int y, int x0, int x1, std::uint8_t* luma, std::uint8_t* cb,
                                       std::uint8_t* cr) const
{
    switch (image_.Format) {
    case PixelFormat::Bgrx8888: return ConvertRow<PixelFormat::Bgrx8888>(y, x0, x1, luma, cb, cr);
    case PixelFormat::Bgr888: return ConvertRow<PixelFormat::Bgr888>(y, x0, x1, luma, cb, cr);
    case PixelFormat::Rgb888: return ConvertRow<PixelFormat::Rgb888>(y, x0, x1, luma, cb, cr);
    case PixelFormat::Rgb565: return ConvertRow<PixelFormat::Rgb565>(y, x0, x1, luma, cb, cr);
    }
}

void McuRowBlocks::Load(int mcuRow, int firstColumn, int endColumn)
{
    const int x0 = firstColumn * 16, x1 = endColumn * 16;
    const int top = mcuRow * 16;
    const int lastRow = image_.Height - 1;
    const std::size_t chromaWidth = static_cast<std::size_t>(paddedWidth_) / 2;
    std::uint8_t* cb1 = fullCb_.data() + paddedWidth_;
    std::uint8_t* cr1 = fullCr_.data() + paddedWidth_;

    // Each chroma row from a pair of picture rows, the last row doubled in a
    // picture of odd height; the luma rows on the way.
    const int chromaTop = mcuRow * 8;
    const int chromaEnd = std::min(chromaTop + 8, chromaHeight_);
    for (int c = chromaTop; c < chromaEnd; ++c) {
        const int y0 = 2 * c, y1 = std::min(2 * c + 1, lastRow);
        ConvertRowAnyFormat(y0, x0, x1, luma_.data() + (y0 - top) * paddedWidth_, fullCb_.data(), fullCr_.data());
        const std::uint8_t* lowerCb = fullCb_.data();
        const std::uint8_t* lowerCr = fullCr_.data();
        if (y1 != y0) {
            ConvertRowAnyFormat(y1, x0, x1, luma_.data() + (y1 - top) * paddedWidth_, cb1, cr1);
            lowerCb = cb1;
            lowerCr = cr1;
        }
        std::uint8_t* outCb = cb_.data() + (c - chromaTop) * chromaWidth;
        std::uint8_t* outCr = cr_.data() + (c - chromaTop) * chromaWidth;
        int x = x0 / 2;
#ifdef __SSE2__
        for (; x + 8 <= x1 / 2; x += 8) {
            Downsample8(fullCb_.data() + 2 * x, lowerCb + 2 * x, outCb + x);
            Downsample8(fullCr_.data() + 2 * x, lowerCr + 2 * x, outCr + x);
        }
#endif
        for (; x < x1 / 2; ++x) {
            const int bias = 1 + (x & 1); // 1, 2, 1, 2, ... along each row
            outCb[x] = static_cast<std::uint8_t>(
                (fullCb_[2 * x] + fullCb_[2 * x + 1] + lowerCb[2 * x] + lowerCb[2 * x + 1] + bias) >> 2);
            outCr[x] = static_cast<std::uint8_t>(
                (fullCr_[2 * x] + fullCr_[2 * x + 1] + lowerCr[2 * x] + lowerCr[2 * x + 1] + bias) >> 2);
        }
    }
    // Below the picture, the last row repeated: for luma the last picture
    // row, for chroma the last downsampled row.
    for (int r = 0; r < 16; ++r)
        lumaRows_[r] = luma_.data() + (std::min(top + r, lastRow) - top) * paddedWidth_;
    for (int r = 0; r < 8; ++r) {
        const std::size_t offset = (std::min(chromaTop + r, chromaHeight_ - 1) - chromaTop) * chromaWidth;
        cbRows_[r] = cb_.data() + offset;
        crRows_[r] = cr_.data() + offset;
    }
    loadedRow_ = mcuRow;
}

namespace {

template <QuantizerRounding rounding>
void QuantizeBlock(const std::uint8_t* const* rows, int x, const std::array<float, 64>& divisors,
                   CoefficientBlock& block)
{
    std::array<Row8, 8> m;
    for (int r = 0; r < 8; ++r) {
        Bytes4 lo, hi;
        std::memcpy(&lo, rows[r] + x, sizeof lo);
        std::memcpy(&hi, rows[r] + x + 4, sizeof hi);
        m[r].lo = __builtin_convertvector(__builtin_convertvector(lo, Int4) - 128, Float4);
        m[r].hi = __builtin_convertvector(__builtin_convertvector(hi, Int4) - 128, Float4);
    }
    // Rows first, then columns, as libjpeg: with the rows turned into
    // columns, each lane carries one row through the DCT.
    Transpose8(m);
    Dct8Lanes(m);
    Transpose8(m);
    Dct8Lanes(m);

    for (int r = 0; r < 8; ++r) {
        Float4 lo, hi;
        std::memcpy(&lo, &divisors[r * 8], sizeof lo);
        std::memcpy(&hi, &divisors[r * 8 + 4], sizeof hi);
        lo = m[r].lo * lo;
        hi = m[r].hi * hi;
        Int4 qlo, qhi;
        if constexpr (rounding == QuantizerRounding::HalfToEven) {
            qlo = RoundHalfToEven(lo);
            qhi = RoundHalfToEven(hi);
        } else {
            qlo = RoundAddHalfThenTruncate(lo);
            qhi = RoundAddHalfThenTruncate(hi);
        }
        const Short4 slo = __builtin_convertvector(qlo, Short4), shi = __builtin_convertvector(qhi, Short4);
        std::memcpy(&block.Values[r * 8], &slo, sizeof slo);
        std::memcpy(&block.Values[r * 8 + 4], &shi, sizeof shi);
    }
}

} // namespace

#ifdef ZORVEND_AVX2_DCT
namespace {

// Rows into columns: the usual three rounds of AVX shuffles.
__attribute__((target("avx2"), always_inline)) inline void Transpose8(__m256 (&m)[8])
{
    const __m256 t0 = _mm256_unpacklo_ps(m[0], m[1]), t1 = _mm256_unpackhi_ps(m[0], m[1]);
    const __m256 t2 = _mm256_unpacklo_ps(m[2], m[3]), t3 = _mm256_unpackhi_ps(m[2], m[3]);
    const __m256 t4 = _mm256_unpacklo_ps(m[4], m[5]), t5 = _mm256_unpackhi_ps(m[4], m[5]);
    const __m256 t6 = _mm256_unpacklo_ps(m[6], m[7]), t7 = _mm256_unpackhi_ps(m[6], m[7]);
    const __m256 u0 = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(1, 0, 1, 0));
    const __m256 u1 = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(3, 2, 3, 2));
    const __m256 u2 = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(1, 0, 1, 0));
    const __m256 u3 = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(3, 2, 3, 2));
    const __m256 u4 = _mm256_shuffle_ps(t4, t6, _MM_SHUFFLE(1, 0, 1, 0));
    const __m256 u5 = _mm256_shuffle_ps(t4, t6, _MM_SHUFFLE(3, 2, 3, 2));
    const __m256 u6 = _mm256_shuffle_ps(t5, t7, _MM_SHUFFLE(1, 0, 1, 0));
    const __m256 u7 = _mm256_shuffle_ps(t5, t7, _MM_SHUFFLE(3, 2, 3, 2));
    m[0] = _mm256_permute2f128_ps(u0, u4, 0x20);
    m[1] = _mm256_permute2f128_ps(u1, u5, 0x20);
    m[2] = _mm256_permute2f128_ps(u2, u6, 0x20);
    m[3] = _mm256_permute2f128_ps(u3, u7, 0x20);
    m[4] = _mm256_permute2f128_ps(u0, u4, 0x31);
    m[5] = _mm256_permute2f128_ps(u1, u5, 0x31);
    m[6] = _mm256_permute2f128_ps(u2, u6, 0x31);
    m[7] = _mm256_permute2f128_ps(u3, u7, 0x31);
}

// QuantizeBlock with a whole row in one register. The conversions are the
// SIMD quantizer's own: to nearest, ties to even (the default rounding
// mode), or truncation after adding 16384.5.
template <QuantizerRounding rounding>
__attribute__((target("avx2"))) void QuantizeBlockAvx2(const std::uint8_t* const* rows, int x,
                                                       const std::array<float, 64>& divisors, CoefficientBlock& block)
{
    const __m256i centre = _mm256_set1_epi32(128);
    __m256 m[8];
    for (int r = 0; r < 8; ++r) {
        const __m128i samples = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(rows[r] + x));
        m[r] = _mm256_cvtepi32_ps(_mm256_sub_epi32(_mm256_cvtepu8_epi32(samples), centre));
    }
    Transpose8(m);
    Dct8(m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7]);
    Transpose8(m);
    Dct8(m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7]);
    for (int r = 0; r < 8; r += 2) {
        __m256i q[2];
        for (int i = 0; i < 2; ++i) {
            const __m256 scaled = _mm256_mul_ps(m[r + i], _mm256_loadu_ps(&divisors[(r + i) * 8]));
            if constexpr (rounding == QuantizerRounding::HalfToEven)
                q[i] = _mm256_cvtps_epi32(scaled);
            else
                q[i] = _mm256_sub_epi32(_mm256_cvttps_epi32(_mm256_add_ps(scaled, _mm256_set1_ps(16384.5f))),
                                        _mm256_set1_epi32(16384));
        }
        // packs works within 128-bit lanes: put the rows back in order.
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packs_epi32(q[0], q[1]), _MM_SHUFFLE(3, 1, 2, 0));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(&block.Values[r * 8]), packed);
    }
}

} // namespace
#endif

BlockQuantizer PortableBlockQuantizer(QuantizerRounding rounding)
{
    return rounding == QuantizerRounding::HalfToEven ? QuantizeBlock<QuantizerRounding::HalfToEven>
                                                     : QuantizeBlock<QuantizerRounding::AddHalfThenTruncate>;
}

BlockQuantizer FastestBlockQuantizer(QuantizerRounding rounding)
{
#ifdef ZORVEND_AVX2_DCT
    if (__builtin_cpu_supports("avx2"))
        return rounding == QuantizerRounding::HalfToEven ? QuantizeBlockAvx2<QuantizerRounding::HalfToEven>
                                                         : QuantizeBlockAvx2<QuantizerRounding::AddHalfThenTruncate>;
#endif
    return PortableBlockQuantizer(rounding);
}

void McuRowBlocks::Quantize(int column, std::array<CoefficientBlock, kBlocksPerMcu>& blocks) const
{
    const int x = column * 16;
    // libjpeg codes only blocks that hold picture samples; those past the
    // right or bottom edge inside the last MCUs are dummies.
    const bool rightReal = 2 * column + 1 < lumaBlockColumns_;
    const bool bottomReal = 2 * loadedRow_ + 1 < lumaBlockRows_;
    const auto dummy = [&](int index, int dcFrom) {
        blocks[index].Values.fill(0);
        blocks[index].Values[0] = blocks[dcFrom].Values[0];
    };
    quantizeBlock_(lumaRows_.data(), x, lumaDivisors_, blocks[0]);
    if (rightReal)
        quantizeBlock_(lumaRows_.data(), x + 8, lumaDivisors_, blocks[1]);
    else
        dummy(1, 0);
    if (bottomReal) {
        quantizeBlock_(lumaRows_.data() + 8, x, lumaDivisors_, blocks[2]);
        if (rightReal)
            quantizeBlock_(lumaRows_.data() + 8, x + 8, lumaDivisors_, blocks[3]);
        else
            dummy(3, 2);
    } else {
        dummy(2, 1);
        dummy(3, 1);
    }
    quantizeBlock_(cbRows_.data(), x / 2, chromaDivisors_, blocks[4]);
    quantizeBlock_(crRows_.data(), x / 2, chromaDivisors_, blocks[5]);
}

} // namespace zorvend
