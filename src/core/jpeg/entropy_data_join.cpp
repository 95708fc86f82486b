// Coded bands joined into one scan's entropy-coded data, each 0xFF byte followed by 0x00.

#include "core/jpeg/entropy_data_join.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace zorvend {
namespace {

std::uint64_t LoadBigEndian(const std::uint8_t* p)
{
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    if constexpr (std::endian::native == std::endian::little)
        word = __builtin_bswap64(word);
    return word;
}

// Writes bytes with a 0x00 after each 0xFF, at a cursor kept in a local
// so that the stores need not reload it.
struct StuffingCursor {
    std::uint8_t* at;

    void Byte(std::uint8_t b)
    {
        *at++ = b;
        if (b == 0xFF)
            *at++ = 0;
    }

    // Eight bytes, most significant first.
    void Word(std::uint64_t word)
    {
        const std::uint64_t inverted = ~word; // a 0xFF byte is a zero byte here
        if (((inverted - 0x0101010101010101u) & ~inverted & 0x8080808080808080u) == 0) {
            std::uint64_t stored = word;
            if constexpr (std::endian::native == std::endian::little)
                stored = __builtin_bswap64(word);
            std::memcpy(at, &stored, sizeof stored);
            at += 8;
            return;
        }
        for (int shift = 56; shift >= 0; shift -= 8)
            Byte(static_cast<std::uint8_t>(word >> shift));
    }
};

} // namespace

std::uint32_t TrailingBits(const RawBitStream& part, int count)
{
    std::uint32_t bits = 0;
    for (std::uint64_t i = part.BitCount() - static_cast<std::uint64_t>(count); i < part.BitCount(); ++i)
        bits = bits << 1 | ((part.Bytes()[static_cast<std::size_t>(i / 8)] >> (7 - i % 8)) & 1);
    return bits;
}

void AppendEntropyCodedData(std::vector<std::uint8_t>& stream, std::span<const RawBitStream> parts,
                            std::uint32_t leading, int leadingCount, bool last)
{
    // Room for all parts and a stuffed byte in 64, so that the vector
    // rarely moves while it grows.
    std::size_t total = 0;
    for (const RawBitStream& part : parts)
        total += part.Bytes().size();
    if (stream.capacity() < stream.size() + total + total / 64 + 64)
        stream.reserve(stream.size() + total + total / 64 + 64);

    std::size_t written = stream.size();
    // Room for `bytes` more bytes before stuffing, and a cursor at the end.
    const auto room = [&](std::size_t bytes) {
        const std::size_t need = written + 2 * bytes;
        if (stream.size() < need)
            stream.resize(std::max(need, std::min(stream.capacity(), stream.size() + stream.size() / 2)));
        return StuffingCursor{stream.data() + written};
    };
    std::uint64_t held = leading; // the `heldCount` bits not yet in a whole byte, at the bottom
    int heldCount = leadingCount;
    constexpr std::size_t kChunk = 16 * 1024;

    for (const RawBitStream& part : parts) {
        const std::uint8_t* bytes = part.Bytes().data();
        const std::size_t whole = static_cast<std::size_t>(part.BitCount() / 8);
        const int rest = static_cast<int>(part.BitCount() % 8);
        for (std::size_t at = 0; at < whole;) {
            const std::size_t end = std::min(whole, at + kChunk);
            StuffingCursor out = room(end - at + 8);
            if (heldCount == 0) {
                for (; at + 8 <= end; at += 8)
                    out.Word(LoadBigEndian(bytes + at));
            } else {
                const std::uint64_t heldMask = (std::uint64_t{1} << heldCount) - 1;
                for (; at + 8 <= end; at += 8) {
                    const std::uint64_t word = LoadBigEndian(bytes + at);
                    out.Word(held << (64 - heldCount) | word >> heldCount);
                    held = word & heldMask;
                }
            }
            for (; at < end; ++at) {
                held = held << 8 | bytes[at];
                out.Byte(static_cast<std::uint8_t>(held >> heldCount));
                held &= (std::uint64_t{1} << heldCount) - 1;
            }
            written = static_cast<std::size_t>(out.at - stream.data());
        }
        if (rest > 0) {
            StuffingCursor out = room(1);
            held = held << rest | static_cast<std::uint64_t>(bytes[whole] >> (8 - rest));
            heldCount += rest;
            if (heldCount >= 8) {
                heldCount -= 8;
                out.Byte(static_cast<std::uint8_t>(held >> heldCount));
                held &= (std::uint64_t{1} << heldCount) - 1;
            }
            written = static_cast<std::size_t>(out.at - stream.data());
        }
    }
    if (last && heldCount > 0) {
        StuffingCursor out = room(1);
        const int fill = 8 - heldCount;
        out.Byte(static_cast<std::uint8_t>(held << fill | ((1u << fill) - 1)));
        written = static_cast<std::size_t>(out.at - stream.data());
    }
    stream.resize(written);
}

} // namespace zorvend
