// The screen and files in end-to-end tests: root pixels, cjpeg's reference bytes, file contents.

#include "support/screen_files.h"

#include "platform/x11/xcb_reply.h"
#include "support/child_process.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace zorvend::test {

// Asks the server for a 1×1 Z-pixmap image of the root at (x, y) with every plane (mask ~0u),
// copies four bytes of the reply's data into a host-order integer and keeps the low 24 bits, so a
// padding or alpha byte above the colour drops out.
std::uint32_t RootPixel(xcb_connection_t* connection, xcb_window_t root, int x, int y)
{
    const auto image = WaitReply(connection,
        xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, root, static_cast<std::int16_t>(x),
            static_cast<std::int16_t>(y), 1, 1, ~0u),
        xcb_get_image_reply, "GetImage");
    std::uint32_t pixel = 0;
    std::memcpy(&pixel, xcb_get_image_data(image.get()), 4);
    return pixel & 0xFFFFFF;
}

// Writes `area` of `picture` as a binary PPM in `scratch`, runs cjpeg on it and returns cjpeg's
// standard output as the reference bytes, removing the PPM afterwards.
std::string CjpegOf(
    const std::function<std::uint32_t(int x, int y)>& picture, const Rect& area, const std::filesystem::path& scratch)
{
    const std::filesystem::path ppm = scratch / "expected.ppm";
    {
        // The stream lives in its own scope so it is closed and flushed before cjpeg reads the
        // file.
        std::ofstream out(ppm, std::ios::binary);
        // A P6 header: for a 2×1 area this is "P6\n2 1\n255\n", then 6 bytes.
        out << "P6\n" << area.Width << ' ' << area.Height << "\n255\n";
        for (int y = area.Top; y < area.Top + area.Height; ++y)
            for (int x = area.Left; x < area.Left + area.Width; ++x) {
                const std::uint32_t rgb = picture(x, y);
                // Red, green, blue from high to low byte: 0x123456 gives 0x12, 0x34, 0x56.
                const char bytes[] = {
                    static_cast<char>(rgb >> 16), static_cast<char>(rgb >> 8), static_cast<char>(rgb)};
                out.write(bytes, 3);
            }
    }
    const std::string jpeg =
        RunCommand({"cjpeg", "-quality", "100", "-dct", "float", "-baseline", ppm.string()}).output;
    std::filesystem::remove(ppm);
    return jpeg;
}

// Reads the whole file in binary; a file that cannot be opened yields an empty string.
std::string FileContents(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace zorvend::test
