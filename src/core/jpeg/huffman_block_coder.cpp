// The Huffman block coder: one MCU's quantized blocks coded as libjpeg's baseline encoder does.

#include "core/jpeg/huffman_block_coder.h"

#include <algorithm>
#include <new>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace zorvend {
namespace {

// The natural index of each zigzag position: along the anti-diagonals,
// upwards on the even ones, downwards on the odd ones.
constexpr std::array<std::uint8_t, 64> kNaturalOrder = [] {
    std::array<std::uint8_t, 64> order{};
    int k = 0;
    // Walks the 15 anti-diagonals (row + column = sum), odd sums down the rows and even sums up,
    // so sum 1 gives naturals 1, 8 and sum 2 gives 16, 9, 2.
    for (int sum = 0; sum < 15; ++sum) {
        const int first = std::max(0, sum - 7), last = std::min(sum, 7);
        for (int i = 0; i <= last - first; ++i) {
            const int row = sum % 2 == 1 ? first + i : last - i;
            order[k++] = static_cast<std::uint8_t>(row * 8 + (sum - row));
        }
    }
    return order;
}();

// The size category of a coefficient or difference, and its value bits:
// the low bits of the value, or of the value less one when negative.
struct Magnitude {
    int bits;
    std::uint32_t value;
};

// The sign is -1 for a negative v and 0 otherwise, and v + sign masked to the size gives the value
// bits: v = -3 has size 2 and bits 00, v = 5 has size 3 and bits 101, v = 0 has size 0.
inline Magnitude MagnitudeOf(int v)
{
    const int sign = v >> 31;
    const unsigned absolute = static_cast<unsigned>((v ^ sign) - sign);
    const int bits = std::bit_width(absolute);
    return {bits, static_cast<std::uint32_t>(v + sign) & ((1u << bits) - 1)};
}

} // namespace

// Assigns canonical codes, each length counting on from the previous length's next code doubled:
// two codes of length 2 are 00 and 01, and the next, of length 3, is 100. Each code is stored
// shifted left by its symbol's low nibble, the size category, with the length counting those bits,
// so a caller ORs in the value bits and puts both in one call.
HuffmanCodes MakeHuffmanCodes(const HuffmanTableBits& table)
{
    HuffmanCodes codes;
    unsigned code = 0;
    std::size_t k = 0;
    for (int length = 1; length <= 16; ++length) {
        for (int i = 0; i < table.CodesOfLength[length - 1] && k < table.Symbols.size(); ++i, ++k) {
            const std::uint8_t symbol = table.Symbols[k];
            codes.Code[symbol] = code++ << (symbol & 15);
            codes.Length[symbol] = static_cast<std::uint32_t>(length + (symbol & 15));
        }
        code <<= 1;
    }
    return codes;
}

void RawBitStream::Reserve(std::size_t bytes)
{
    if (capacity_ - size_ >= bytes)
        return;
    // Grows to double the capacity or to exactly what is needed, whichever is more, copying only
    // the size_ bytes written so far; the new tail is left uninitialized.
    const std::size_t capacity = std::max(capacity_ * 2, size_ + bytes);
    auto data = std::make_unique_for_overwrite<std::uint8_t[]>(capacity);
    std::copy(data_.get(), data_.get() + size_, data.get());
    data_ = std::move(data);
    capacity_ = capacity;
}

void RawBitStream::Finish()
{
    Reserve(4);
    // The count excludes the padding added below, so TrailingBits and AppendEntropyCodedData pick
    // up in the middle of the last byte.
    bitCount_ = static_cast<std::uint64_t>(size_) * 8 + static_cast<unsigned>(heldCount_);
    // Drains the held bits most significant first; a last partial byte keeps its bits at the top
    // with zeros below. With 11 held: held >> 3 makes a full byte, then held << 5 puts the
    // remaining 3 at the top.
    while (heldCount_ > 0) {
        const int shift = heldCount_ - 8;
        data_[size_++] = static_cast<std::uint8_t>(shift >= 0 ? held_ >> shift : held_ << -shift);
        heldCount_ = std::max(shift, 0);
    }
}

// Gives what FindSymbols gives when built without SSE2; NonzeroAc marks only positions 1-63, never
// the DC at 0.
void FindSymbolsPortable(const std::array<std::int16_t, 64>& zigzag, BlockSymbols& symbols)
{
    symbols.NonzeroAc = 0;
    for (int i = 0; i < 64; ++i) {
        const Magnitude m = MagnitudeOf(zigzag[i]);
        symbols.ValueBits[i] = static_cast<std::uint16_t>(m.value);
        symbols.Sizes[i] = static_cast<std::uint16_t>(m.bits);
        if (i > 0 && zigzag[i] != 0)
            symbols.NonzeroAc |= std::uint64_t{1} << i;
    }
}

void FindSymbols(const std::array<std::int16_t, 64>& zigzag, BlockSymbols& symbols)
{
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    std::uint64_t zeros = 0;
    for (int i = 0; i < 64; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(zigzag.data() + i));
        const __m128i sign = _mm_srai_epi16(v, 15);
        const __m128i magnitude = _mm_sub_epi16(_mm_xor_si128(v, sign), sign);
        // All bits up to the magnitude's highest set: the value bits' mask.
        __m128i smear = _mm_or_si128(magnitude, _mm_srli_epi16(magnitude, 1));
        smear = _mm_or_si128(smear, _mm_srli_epi16(smear, 2));
        smear = _mm_or_si128(smear, _mm_srli_epi16(smear, 4));
        smear = _mm_or_si128(smear, _mm_srli_epi16(smear, 8));
        // These are aligned stores, so ValueBits and Sizes must sit on 16-byte boundaries.
        _mm_store_si128(reinterpret_cast<__m128i*>(symbols.ValueBits.data() + i),
                        _mm_and_si128(_mm_add_epi16(v, sign), smear));
        // The size from the exponent of the magnitude as a float: 127 for 1.
        const __m128 lo = _mm_cvtepi32_ps(_mm_unpacklo_epi16(magnitude, zero));
        const __m128 hi = _mm_cvtepi32_ps(_mm_unpackhi_epi16(magnitude, zero));
        const __m128i exponents = _mm_packs_epi32(_mm_srli_epi32(_mm_castps_si128(lo), 23),
                                                  _mm_srli_epi32(_mm_castps_si128(hi), 23));
        // A magnitude of 5 converts to 5.0 with exponent 129, giving size 3; a zero has exponent
        // 0, and the saturating subtract gives size 0.
        _mm_store_si128(reinterpret_cast<__m128i*>(symbols.Sizes.data() + i),
                        _mm_subs_epu16(exponents, _mm_set1_epi16(126)));
        // Every second group compares itself and the group before with zero, packs both into 16
        // bytes and takes one mask bit per coefficient, for positions i - 8 to i + 7.
        if (i % 16 == 8) {
            const __m128i previous = _mm_loadu_si128(reinterpret_cast<const __m128i*>(zigzag.data() + i - 8));
            const __m128i bytes = _mm_packs_epi16(_mm_cmpeq_epi16(previous, zero), _mm_cmpeq_epi16(v, zero));
            zeros |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(bytes))) << (i - 8);
        }
    }
    symbols.NonzeroAc = ~zeros & ~std::uint64_t{1};
#else
    FindSymbolsPortable(zigzag, symbols);
#endif
}

std::array<std::int16_t, 64> ZigzagOrder(const CoefficientBlock& block)
{
    std::array<std::int16_t, 64> zigzag;
    for (int i = 0; i < 64; ++i)
        zigzag[i] = block.Values[kNaturalOrder[i]];
    return zigzag;
}

namespace {

inline __attribute__((always_inline)) void CodeBlock(const CoefficientBlock& block, int& lastDc,
                                                     const HuffmanCodes& dc, const HuffmanCodes& ac,
                                                     RawBitStream::Cursor& out)
{
    alignas(16) const std::array<std::int16_t, 64> zigzag = ZigzagOrder(block);
    BlockSymbols symbols;
    FindSymbols(zigzag, symbols);

    // The DC is coded as the difference from the same component's previous block, then becomes the
    // prediction for the next.
    const Magnitude difference = MagnitudeOf(zigzag[0] - lastDc);
    lastDc = zigzag[0];
    out.Put(dc.Code[difference.bits] | difference.value, static_cast<int>(dc.Length[difference.bits]));
    out.Flush();

    constexpr int kZeroRunOf16 = 0xF0, kEndOfBlock = 0x00;
    std::uint64_t nonzero = symbols.NonzeroAc;
    int previous = 0;
    // The next nonzero coefficient, with the ZRLs before it; at most 27 bits
    // beyond what was held before its ZRLs.
    const auto codeNext = [&] {
        // Nonzero AC at positions 3 and 40 give run 2 and symbol 0x2s, then run 36: two ZRLs cut
        // it to 4, and the symbol is 0x4s.
        const int i = std::countr_zero(nonzero);
        nonzero &= nonzero - 1;
        int run = i - previous - 1;
        previous = i;
        for (; run > 15; run -= 16) {
            out.Put(ac.Code[kZeroRunOf16], static_cast<int>(ac.Length[kZeroRunOf16]));
            out.Flush();
        }
        const int symbol = run << 4 | symbols.Sizes[i];
        out.Put(ac.Code[symbol] | symbols.ValueBits[i], static_cast<int>(ac.Length[symbol]));
    };
    // Two coefficients to a flush: 7 + 27 + 27 bits fit the 64 held.
    while (nonzero != 0) {
        codeNext();
        if (nonzero != 0)
            codeNext();
        out.Flush();
    }
    // With no nonzero AC, previous stays 0 and the end of block follows the DC alone.
    if (previous != 63) {
        out.Put(ac.Code[kEndOfBlock], static_cast<int>(ac.Length[kEndOfBlock]));
        out.Flush();
    }
}

} // namespace

void CodeMcu(const std::array<CoefficientBlock, McuRowBlocks::kBlocksPerMcu>& blocks, std::array<int, 3>& lastDc,
             const McuCodes& codes, RawBitStream& out)
{
    // Blocks 0-3 are luma on the luma tables, sharing one prediction; 4 is Cb and 5 is Cr on the
    // chroma tables. The predictions live in locals and go back to lastDc only at the end, and
    // between Take and Keep every bit goes through the cursor.
    RawBitStream::Cursor cursor = out.Take();
    int lumaDc = lastDc[0], cbDc = lastDc[1], crDc = lastDc[2];
    for (int i = 0; i < 4; ++i)
        CodeBlock(blocks[i], lumaDc, codes.lumaDc, codes.lumaAc, cursor);
    CodeBlock(blocks[4], cbDc, codes.chromaDc, codes.chromaAc, cursor);
    CodeBlock(blocks[5], crDc, codes.chromaDc, codes.chromaAc, cursor);
    lastDc = {lumaDc, cbDc, crDc};
    out.Keep(cursor);
}

} // namespace zorvend
