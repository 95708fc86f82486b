// The DIB writer: a decoded screenshot as the device-independent bitmap Windows programs paste.

#include "core/clipboard/dib_writer.h"

#include "core/errors.h"

#include <limits>
#include <new>

namespace zorvend {
namespace {

// The size of the BITMAPINFOHEADER: written as biSize, and the offset at which the pixel rows
// start.
constexpr std::size_t kHeaderBytes = 40;

// Writes the low `bytes` bytes of value, least significant first, as the little-endian header
// fields need.
void PutLittleEndian(std::uint8_t* at, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

} // namespace

std::vector<std::uint8_t> EncodeDib(const RgbPicture& picture)
{
    if (picture.Width <= 0 || picture.Height <= 0)
        throw ImageEncodeError("a picture without pixels has no bitmap");
    // Each row is 3 bytes per pixel rounded up to a multiple of 4: a width of 5 gives (15 + 3) / 4
    // * 4 = 16 bytes.
    const std::uint64_t stride = (static_cast<std::uint64_t>(picture.Width) * 3 + 3) / 4 * 4;
    const std::uint64_t imageBytes = stride * static_cast<std::uint64_t>(picture.Height);
    // Header plus pixels must stay within a signed 32-bit size, so that the 32-bit biSizeImage and
    // the std::size_t arithmetic below hold the full count.
    if (imageBytes > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()) - kHeaderBytes)
        throw ImageEncodeError("the picture is too large for a bitmap");
    std::vector<std::uint8_t> dib;
    try {
        // resize zero-fills, so the padding at the end of each row is never written; a failed
        // allocation is reported as OutOfResourcesError.
        dib.resize(kHeaderBytes + imageBytes);
    } catch (const std::bad_alloc&) {
        throw OutOfResourcesError();
    }
    std::uint8_t* header = dib.data();
    PutLittleEndian(header, kHeaderBytes, 4); // biSize
    PutLittleEndian(header + 4, static_cast<std::uint32_t>(picture.Width), 4); // biWidth
    PutLittleEndian(header + 8, static_cast<std::uint32_t>(picture.Height), 4); // biHeight: bottom-up
    PutLittleEndian(header + 12, 1, 2); // biPlanes
    PutLittleEndian(header + 14, 24, 2); // biBitCount
    PutLittleEndian(header + 16, 0, 4); // biCompression: BI_RGB
    PutLittleEndian(header + 20, static_cast<std::uint32_t>(imageBytes), 4); // biSizeImage
    // Resolution and colour counts stay 0.
    const std::size_t rowBytes = static_cast<std::size_t>(picture.Width) * 3;
    for (std::int32_t y = 0; y < picture.Height; ++y) {
        const std::uint8_t* in = picture.Rgb.data() + rowBytes * static_cast<std::size_t>(y);
        // Source row y goes to stored row Height - 1 - y, because a positive height stores the
        // bottom row first: in a 3-row picture, the top row lands at header + 2 * stride.
        std::uint8_t* out = dib.data() + kHeaderBytes + stride * static_cast<std::size_t>(picture.Height - 1 - y);
        // The input is red, green, blue per pixel, so red and blue swap places.
        for (std::size_t x = 0; x < rowBytes; x += 3) {
            out[x] = in[x + 2];
            out[x + 1] = in[x + 1];
            out[x + 2] = in[x];
        }
    }
    return dib;
}

} // namespace zorvend
