// The displayed screen read back from the root, and the wait until a compositor shows a repaint.

#include "platform/x11/composited_screen.h"

#include "overlay/layering.h"
#include "platform/x11/root_image_format.h"
#include "platform/x11/xcb_connection.h"
#include "platform/x11/xcb_reply.h"

#include <cstdlib>
#include <thread>

namespace zorvend {

DisplayedPixels::DisplayedPixels(xcb_connection_t* connection, int screenNumber) : connection_(connection)
{
    const xcb_screen_t* screen = ScreenOf(connection, screenNumber);
    root_ = screen->root;
    try {
        format_.emplace(xcb_get_setup(connection), screen);
    } catch (const std::exception&) {
        format_.reset();
    }
}

std::vector<std::uint32_t> DisplayedPixels::Read(const Rect& area) const
{
    const xcb_get_image_cookie_t cookie =
        xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, root_, static_cast<std::int16_t>(area.Left),
                      static_cast<std::int16_t>(area.Top), static_cast<std::uint16_t>(area.Width),
                      static_cast<std::uint16_t>(area.Height), ~0u);
    const auto image = WaitReply(connection_, cookie, xcb_get_image_reply, "GetImage");
    const std::size_t rowBytes = format_->RowBytes(area.Width);
    if (static_cast<std::size_t>(xcb_get_image_data_length(image.get())) < rowBytes * area.Height)
        throw std::runtime_error("GetImage returned fewer pixels than asked for");
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(area.Width) * area.Height);
    const std::uint8_t* data = xcb_get_image_data(image.get());
    const auto bytes = static_cast<std::size_t>(format_->BitsPerPixel() / 8);
    std::uint32_t* out = pixels.data();
    for (std::int32_t row = 0; row < area.Height; ++row) {
        const std::uint8_t* in = data + row * rowBytes;
        for (std::int32_t x = 0; x < area.Width; ++x, in += bytes) {
            std::uint32_t pixel = 0;
            for (std::size_t i = 0; i < bytes; ++i)
                pixel |= std::uint32_t{in[i]} << (8 * i);
            *out++ = format_->Rgb(pixel);
        }
    }
    return pixels;
}

namespace {

// Rounding in the blend and in working the screen back out of it.
constexpr int kTolerance = 4;

// A screen with fewer than 8 bits a channel shows each colour only that
// close; working the screen under a translucent pixel back out of what it
// showed magnifies that (by 255 / 105 at the overlay's opacity), and the new
// blend is cut to the screen's bits again.
int BlendTolerance(const DisplayedPixels& displayed)
{
    return kTolerance + 4 * displayed.Quantization();
}

bool Near(std::uint32_t a, std::uint32_t b, int tolerance)
{
    for (const int shift : {16, 8, 0}) {
        if (std::abs(static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF)) > tolerance)
            return false;
    }
    return true;
}

bool Composited(const DisplayedPixels& displayed, const RepaintedArea& area)
{
    const std::vector<std::uint32_t> shown = displayed.Read(area.OnRoot);
    const int tolerance = BlendTolerance(displayed);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        if (area.OldPixels[i] == area.NewPixels[i])
            continue;
        const auto expected = Recomposited(area.ShownBefore[i], area.OldPixels[i], area.NewPixels[i]);
        if (expected ? !Near(shown[i], *expected, tolerance) : shown[i] == area.ShownBefore[i])
            return false;
    }
    return true;
}

// The compositor is another process; give it the processor between reads.
void Pause()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

} // namespace

std::vector<std::uint32_t> ReadWhenShowing(const DisplayedPixels& displayed, const Rect& area,
                                           const std::vector<std::uint32_t>& pixels, Deadline deadline)
{
    for (;;) {
        std::vector<std::uint32_t> shown = displayed.Read(area);
        const int tolerance = kTolerance + displayed.Quantization();
        bool current = true;
        for (std::size_t i = 0; i < shown.size() && current; ++i)
            current = CouldShow(shown[i], pixels[i], tolerance);
        if (current || std::chrono::steady_clock::now() >= deadline)
            return shown;
        Pause();
    }
}

bool WaitUntilComposited(const DisplayedPixels& displayed, const std::vector<RepaintedArea>& areas,
                         Deadline deadline)
{
    for (;;) {
        bool all = true;
        for (const RepaintedArea& area : areas) {
            if (!Composited(displayed, area)) {
                all = false;
                break;
            }
        }
        if (all)
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        Pause();
    }
}

} // namespace zorvend
