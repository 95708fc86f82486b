// The PNG writer: a decoded screenshot as the PNG file that programs paste.

#include "core/clipboard/png_writer.h"

#include "core/errors.h"

#include <array>
#include <cstring>
#include <limits>
#include <new>
#include <string_view>

#include <zlib.h>

namespace zorvend {
namespace {

void AppendBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// Appends one chunk: length, type, data, and the CRC of type and data.
void AppendChunk(std::vector<std::uint8_t>& out, std::string_view type, const std::uint8_t* data, std::size_t size)
{
    AppendBigEndian(out, static_cast<std::uint32_t>(size));
    const std::size_t typeAt = out.size();
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data, data + size);
    const auto crc = crc32(0, out.data() + typeAt, static_cast<uInt>(type.size() + size));
    AppendBigEndian(out, static_cast<std::uint32_t>(crc));
}

// The filtered rows: each starts with filter type 1 (Sub) and holds every
// byte less the byte of the pixel to its left.
std::vector<std::uint8_t> SubFilteredRows(const RgbPicture& picture)
{
    const std::size_t rowBytes = static_cast<std::size_t>(picture.Width) * 3;
    std::vector<std::uint8_t> rows((rowBytes + 1) * static_cast<std::size_t>(picture.Height));
    std::uint8_t* out = rows.data();
    for (std::int32_t y = 0; y < picture.Height; ++y) {
        const std::uint8_t* in = picture.Rgb.data() + rowBytes * static_cast<std::size_t>(y);
        *out++ = 1;
        std::memcpy(out, in, 3);
        for (std::size_t i = 3; i < rowBytes; ++i)
            out[i] = static_cast<std::uint8_t>(in[i] - in[i - 3]);
        out += rowBytes;
    }
    return rows;
}

// zlib's deflate stream, released with it.
class Deflater {
public:
    Deflater()
    {
        // Level 3: most of level 6's gain on screen contents at a third of its time.
        if (deflateInit(&stream_, 3) != Z_OK)
            throw OutOfResourcesError();
    }
    ~Deflater() { deflateEnd(&stream_); }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    std::vector<std::uint8_t> Deflate(std::vector<std::uint8_t>& input)
    {
        std::vector<std::uint8_t> output(deflateBound(&stream_, static_cast<uLong>(input.size())));
        stream_.next_in = input.data();
        stream_.avail_in = static_cast<uInt>(input.size());
        stream_.next_out = output.data();
        stream_.avail_out = static_cast<uInt>(output.size());
        if (deflate(&stream_, Z_FINISH) != Z_STREAM_END)
            throw ImageEncodeError("the PNG data could not be compressed");
        output.resize(stream_.total_out);
        return output;
    }

private:
    z_stream stream_{};
};

} // namespace

std::vector<std::uint8_t> EncodePng(const RgbPicture& picture)
{
    if (picture.Width <= 0 || picture.Height <= 0)
        throw ImageEncodeError("a picture without pixels has no PNG");
    // zlib takes one call's input size as a 32-bit count.
    const std::uint64_t filteredSize =
        (static_cast<std::uint64_t>(picture.Width) * 3 + 1) * static_cast<std::uint64_t>(picture.Height);
    if (filteredSize > std::numeric_limits<std::uint32_t>::max() / 2)
        throw ImageEncodeError("the picture is too large for a PNG");
    try {
        std::vector<std::uint8_t> rows = SubFilteredRows(picture);
        const std::vector<std::uint8_t> deflated = Deflater().Deflate(rows);
        rows = {};

        static constexpr std::array<std::uint8_t, 8> kSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
        std::vector<std::uint8_t> png(kSignature.begin(), kSignature.end());
        png.reserve(deflated.size() + 64);
        std::vector<std::uint8_t> header;
        AppendBigEndian(header, static_cast<std::uint32_t>(picture.Width));
        AppendBigEndian(header, static_cast<std::uint32_t>(picture.Height));
        // 8 bits, truecolour, deflate, adaptive filtering, no interlace.
        header.insert(header.end(), {8, 2, 0, 0, 0});
        AppendChunk(png, "IHDR", header.data(), header.size());
        AppendChunk(png, "IDAT", deflated.data(), deflated.size());
        AppendChunk(png, "IEND", nullptr, 0);
        return png;
    } catch (const std::bad_alloc&) {
        throw OutOfResourcesError();
    }
}

} // namespace zorvend
