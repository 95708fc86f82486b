// The Huffman block coder: one MCU's quantized blocks coded as libjpeg's baseline encoder does.

#pragma once

#include "core/jpeg/jpeg_writer.h"
#include "core/jpeg/mcu_row_blocks.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>

namespace zorvend {

// The code of each symbol of one Huffman table, ready for the value bits
// that follow it: the code shifted left by the symbol's size category (its
// low 4 bits) in Code, and the code's length plus that size in Length (the
// size alone for a symbol the table lacks).
struct HuffmanCodes {
    std::array<std::uint32_t, 256> Code{};
    std::array<std::uint32_t, 256> Length{};
};

// The canonical codes of `table`, assigned as the JPEG standard (and
// libjpeg) assigns them.
HuffmanCodes MakeHuffmanCodes(const HuffmanTableBits& table);

// Entropy-coded bits, most significant first, without the 0x00 that follows
// each 0xFF byte in a stream: those are put in when bit streams are joined
// into the stream (see entropy_data_join.h), where the byte boundaries are
// known.
class RawBitStream {
public:
    // The most one MCU of six blocks can take, with room for a flush.
    static constexpr std::size_t kMcuBytesMost = 6 * 220 + 16;

    // Where writing goes on: kept in locals while a block is coded, so
    // that the compiler holds it in registers.
    struct Cursor {
        std::uint8_t* at;
        std::uint64_t held; // the last `heldCount` bits, not yet in whole bytes, at the bottom
        int heldCount;

        // Appends the low `count` bits of `bits`; higher bits of `bits`
        // zero. At most 63 bits may be held before a Flush.
        void Put(std::uint32_t bits, int count)
        {
            held = held << count | bits;
            heldCount += count;
        }

        // Writes the whole bytes held, without a branch: eight bytes are
        // stored at every flush and the position moves by the whole ones;
        // the rest is written over by the next flush. Needs 8 bytes of room.
        void Flush()
        {
            std::uint64_t word = held << 1 << (63 - heldCount);
            if constexpr (std::endian::native == std::endian::little)
                word = __builtin_bswap64(word);
            std::memcpy(at, &word, sizeof word);
            at += heldCount >> 3;
            heldCount &= 7;
        }
    };

    // Makes room for `bytes` more bytes of whole Put calls. Throws
    // std::bad_alloc.
    void Reserve(std::size_t bytes);

    // Each Put then Flush writes at most 4 bytes more than it moves past.
    Cursor Take() const { return {data_.get() + size_, held_, heldCount_}; }
    void Keep(const Cursor& cursor)
    {
        size_ = static_cast<std::size_t>(cursor.at - data_.get());
        held_ = cursor.held;
        heldCount_ = cursor.heldCount;
    }

    // Writes out the bits still held: whole bytes, then the remaining bits
    // at the top of one last byte. No Put may follow.
    void Finish();

    // The bytes written; after Finish, the last one may hold fewer than 8
    // bits (BitCount says how many in all).
    std::span<const std::uint8_t> Bytes() const { return {data_.get(), size_}; }
    std::uint64_t BitCount() const { return bitCount_; }

private:
    std::unique_ptr<std::uint8_t[]> data_;
    std::size_t size_ = 0, capacity_ = 0;
    std::uint64_t held_ = 0;
    int heldCount_ = 0;
    std::uint64_t bitCount_ = 0;
};

// What the coder needs of each coefficient of a block in zigzag order: its
// size category (the bits its magnitude takes) and its value bits (the low
// bits of the value, or of the value less one when negative), and a 1 at bit
// i of NonzeroAc for each position i from 1 to 63 whose coefficient is not
// zero.
struct BlockSymbols {
    alignas(16) std::array<std::uint16_t, 64> ValueBits;
    alignas(16) std::array<std::uint16_t, 64> Sizes;
    std::uint64_t NonzeroAc;
};

// The coefficients of `block` in zigzag order.
std::array<std::int16_t, 64> ZigzagOrder(const CoefficientBlock& block);

// BlockSymbols of coefficients in zigzag order: the portable form, and the
// one the coder uses (SSE2 where the target has it).
void FindSymbolsPortable(const std::array<std::int16_t, 64>& zigzag, BlockSymbols& symbols);
void FindSymbols(const std::array<std::int16_t, 64>& zigzag, BlockSymbols& symbols);

// The code tables of the luma and the chroma components.
struct McuCodes {
    HuffmanCodes lumaDc, lumaAc, chromaDc, chromaAc;
};

// Codes the blocks of one MCU (four luma, Cb, Cr) as libjpeg's sequential
// Huffman encoder does: each DC as the difference from its component's
// entry in `lastDc` (Y, Cb, Cr; then set to the block's DC), the AC as runs
// of zeros with ZRL and EOB. Room for kMcuBytesMost must have been reserved.
void CodeMcu(const std::array<CoefficientBlock, McuRowBlocks::kBlocksPerMcu>& blocks, std::array<int, 3>& lastDc,
             const McuCodes& codes, RawBitStream& out);

} // namespace zorvend
