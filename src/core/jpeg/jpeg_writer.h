// The JPEG writer: libjpeg's baseline quality-100 stream of a picture, and its header and tables.

#pragma once

#include "core/shot_image.h"

#include <array>
#include <cstdint>
#include <vector>

namespace zorvend {

// The complete JPEG stream of `image`: baseline, quality 100, floating-point
// DCT, a JFIF 1.01 header and all tables, nothing else. Empty when either
// extent is 0. Throws JpegError on a fatal error of the JPEG library and
// OutOfResourcesError when memory for the stream or a converted row runs out.
std::vector<std::uint8_t> EncodeJpeg(const ShotImage& image);

// One Huffman table as the stream's DHT segment gives it: how many codes
// of each length from 1 to 16 bits, and the symbols in code order.
struct HuffmanTableBits {
    std::array<std::uint8_t, 16> CodesOfLength{};
    std::vector<std::uint8_t> Symbols;
};

// What EncodeJpeg's stream holds before its entropy-coded data, as libjpeg
// itself writes it for a `width` x `height` picture: the bytes from SOI to
// the end of the SOS segment, and the tables those segments carry (in the
// natural order of the coefficients for the quantization tables). Index 0
// is luma's, 1 chroma's. Throws like EncodeJpeg, JpegError for a size
// beyond the format's limit included.
struct JpegStreamStart {
    std::vector<std::uint8_t> Header;
    std::array<std::array<std::uint16_t, 64>, 2> Quantization{};
    std::array<HuffmanTableBits, 2> DcTables, AcTables;
};
JpegStreamStart StartJpegStream(std::int32_t width, std::int32_t height);

} // namespace zorvend
