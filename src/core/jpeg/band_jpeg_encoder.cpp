// The band JPEG encoder: the writer's exact stream, coded in bands of MCU rows on both cores.

#include "core/jpeg/band_jpeg_encoder.h"

#include "core/errors.h"
#include "core/jpeg/entropy_data_join.h"
#include "core/jpeg/huffman_block_coder.h"
#include "core/jpeg/jpeg_writer.h"

#include <algorithm>
#include <atomic>
#include <new>

namespace zorvend {
namespace {

struct CodingTables {
    std::array<float, 64> lumaDivisors, chromaDivisors;
    McuCodes codes;
};

// Codes MCU rows [firstRow, endRow). The stream is the band's own while it
// is written: streams side by side in memory would share cache lines.
RawBitStream CodeBand(const ShotImage& image, QuantizerRounding rounding, const CodingTables& tables, int firstRow,
                      int endRow)
{
    RawBitStream out;
    McuRowBlocks rows(image, rounding, tables.lumaDivisors, tables.chromaDivisors);
    const int columns = rows.McuColumns();
    std::array<CoefficientBlock, McuRowBlocks::kBlocksPerMcu> blocks;

    // Y, Cb and Cr DC predictions: those the previous MCU, the last of the
    // row above, leaves.
    // Room for about two bytes a pixel from the start: pages are only
    // touched as they are written, and growing means copying.
    out.Reserve(static_cast<std::size_t>(endRow - firstRow) * 16 * static_cast<std::size_t>(image.Width) * 2);

    std::array<int, 3> lastDc{};
    if (firstRow > 0) {
        rows.Load(firstRow - 1, columns - 1, columns);
        rows.Quantize(columns - 1, blocks);
        lastDc = {blocks[3].Values[0], blocks[4].Values[0], blocks[5].Values[0]};
    }
    for (int row = firstRow; row < endRow; ++row) {
        rows.Load(row, 0, columns);
        out.Reserve(static_cast<std::size_t>(columns) * RawBitStream::kMcuBytesMost);
        for (int column = 0; column < columns; ++column) {
            rows.Quantize(column, blocks);
            CodeMcu(blocks, lastDc, tables.codes, out);
        }
    }
    out.Finish();
    return out;
}

} // namespace

std::vector<std::uint8_t> EncodeJpegInBands(const ShotImage& image, QuantizerRounding rounding, int bands,
                                            WorkerPool& pool)
{
    if (image.Width <= 0 || image.Height <= 0)
        return {};
    JpegStreamStart start = StartJpegStream(image.Width, image.Height);
    try {
        const CodingTables tables{FloatQuantizerDivisors(start.Quantization[0]),
                                  FloatQuantizerDivisors(start.Quantization[1]),
                                  {MakeHuffmanCodes(start.DcTables[0]), MakeHuffmanCodes(start.AcTables[0]),
                                   MakeHuffmanCodes(start.DcTables[1]), MakeHuffmanCodes(start.AcTables[1])}};
        const int mcuRows = (image.Height + 15) / 16;
        bands = std::clamp(bands, 1, mcuRows);
        std::vector<RawBitStream> coded(static_cast<std::size_t>(bands));
        std::atomic<bool> outOfMemory = false;
        pool.Run(bands, [&](int band) {
            try {
                coded[static_cast<std::size_t>(band)] =
                    CodeBand(image, rounding, tables, band * mcuRows / bands, (band + 1) * mcuRows / bands);
            } catch (const std::bad_alloc&) {
                outOfMemory = true;
            }
        });
        if (outOfMemory)
            throw std::bad_alloc();

        // The join in two halves side by side, split where a band starts:
        // the first half leaves the bits after its last whole byte to the
        // second. Every band holds at least one MCU, so at least 32 bits.
        std::uint64_t totalBytes = 0;
        for (const RawBitStream& band : coded)
            totalBytes += band.Bytes().size();
        std::size_t split = 0;
        std::uint64_t firstHalfBits = 0, firstHalfBytes = 0;
        while (split + 1 < coded.size() && 2 * firstHalfBytes + coded[split].Bytes().size() <= totalBytes) {
            firstHalfBits += coded[split].BitCount();
            firstHalfBytes += coded[split].Bytes().size();
            ++split;
        }
        const std::span<const RawBitStream> bandSpan(coded);
        const int carried = static_cast<int>(firstHalfBits % 8);
        const std::uint32_t carriedBits = split > 0 ? TrailingBits(coded[split - 1], carried) : 0;

        std::vector<std::uint8_t> stream = std::move(start.Header);
        stream.reserve(stream.size() + totalBytes + totalBytes / 64 + 64);
        std::vector<std::uint8_t> secondHalf;
        pool.Run(2, [&](int half) {
            try {
                if (half == 0)
                    AppendEntropyCodedData(stream, bandSpan.first(split), 0, 0, false);
                else
                    AppendEntropyCodedData(secondHalf, bandSpan.subspan(split), carriedBits, carried, true);
            } catch (const std::bad_alloc&) {
                outOfMemory = true;
            }
        });
        if (outOfMemory)
            throw std::bad_alloc();
        stream.insert(stream.end(), secondHalf.begin(), secondHalf.end());
        stream.insert(stream.end(), {0xFF, 0xD9}); // EOI
        return stream;
    } catch (const std::bad_alloc&) {
        throw OutOfResourcesError();
    }
}

} // namespace zorvend
