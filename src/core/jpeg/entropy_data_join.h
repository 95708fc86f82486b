// Coded bands joined into one scan's entropy-coded data, each 0xFF byte followed by 0x00.

#pragma once

#include "core/jpeg/huffman_block_coder.h"

#include <cstdint>
#include <span>
#include <vector>

namespace zorvend {

// Appends to `stream`, as a scan's entropy-coded data (a 0x00 after every
// 0xFF byte), the bytes that `parts`, one right after the other at whatever
// bit each begins, make after the `leadingCount` (below 8) bits at the
// bottom of `leading`. When `last`, the last byte is filled up with 1 bits;
// otherwise the bits after the last whole byte are left out, for the next
// call to lead with (see TrailingBits). Throws std::bad_alloc.
void AppendEntropyCodedData(std::vector<std::uint8_t>& stream, std::span<const RawBitStream> parts,
                            std::uint32_t leading, int leadingCount, bool last);

// The last `count` bits of `part`, at the bottom; `count` is below 8 and at
// most the part's length.
std::uint32_t TrailingBits(const RawBitStream& part, int count);

} // namespace zorvend
