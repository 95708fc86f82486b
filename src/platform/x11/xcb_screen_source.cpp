// The X11 screen grab: the primary monitor's pixels from the root window, by MIT-SHM or GetImage.

#include "platform/x11/xcb_screen_source.h"

#include "platform/x11/root_image_format.h"
#include "platform/x11/xcb_connection.h"
#include "platform/x11/xcb_reply.h"

#include <xcb/shm.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace zorvend {

XcbScreenSource::XcbScreenSource(xcb_connection_t* connection, int screenNumber)
    : connection_(connection),
      screen_(ScreenOf(connection, screenNumber)),
      geometryReader_(connection, screen_->root)
{
    const xcb_query_extension_reply_t* shm = xcb_get_extension_data(connection_, &xcb_shm_id);
    shmUsable_ = shm && shm->present;
}

DisplayInfo XcbScreenSource::PrimaryDisplay()
{
    const Rect primary = geometryReader_.Read().Primary;
    DisplayInfo display{primary.Width, primary.Height, PixelFormat::Bgrx8888, primary.Left, primary.Top};
    try {
        display.Format = RootImageFormat(xcb_get_setup(connection_), screen_).Format();
    } catch (const std::runtime_error&) {
        // A screen whose pixels cannot be read as colours (depth 8) still
        // has its monitors: the overlay covers the primary one, and its
        // captures fail.
        display.Grabbable = false;
    }
    return display;
}

void XcbScreenSource::CopyRect(const DisplayInfo& display, const Rect& area, Bitmap& target)
{
    if (area.Width < 0 || area.Height < 0 || area.Width > target.Width() || area.Height > target.Height())
        throw std::invalid_argument("the grab does not fit its bitmap");
    // The root as it is now: monitors may have gone since the display was read.
    const ScreenGeometry screen = geometryReader_.Read();

    // The area in root coordinates, and the part of it that lies on the root.
    const std::int64_t left = std::int64_t{display.Left} + area.Left;
    const std::int64_t top = std::int64_t{display.Top} + area.Top;
    const std::int64_t onLeft = std::max<std::int64_t>(left, 0);
    const std::int64_t onTop = std::max<std::int64_t>(top, 0);
    const std::int64_t onRight = std::min<std::int64_t>(left + area.Width, screen.RootWidth);
    const std::int64_t onBottom = std::min<std::int64_t>(top + area.Height, screen.RootHeight);
    if (onLeft >= onRight || onTop >= onBottom) {
        target.FillWhite({0, 0, area.Width, area.Height});
        return;
    }

    // Relative to the area, all within the bitmap and so within 32 bits.
    const auto x0 = static_cast<std::int32_t>(onLeft - left);
    const auto y0 = static_cast<std::int32_t>(onTop - top);
    const auto x1 = static_cast<std::int32_t>(onRight - left);
    const auto y1 = static_cast<std::int32_t>(onBottom - top);
    target.FillWhite({0, 0, area.Width, y0});
    target.FillWhite({0, y1, area.Width, area.Height - y1});
    target.FillWhite({0, y0, x0, y1 - y0});
    target.FillWhite({x1, y0, area.Width - x1, y1 - y0});
    Fetch(
        display, static_cast<std::int32_t>(onLeft), static_cast<std::int32_t>(onTop), x1 - x0, y1 - y0, target, x0, y0);
}

void XcbScreenSource::Fetch(const DisplayInfo& display, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
    Bitmap& target, std::int32_t targetX, std::int32_t targetY)
{
    const RootImageFormat format(xcb_get_setup(connection_), screen_);
    if (format.Format() != target.Format())
        throw std::invalid_argument("the grab's bitmap is not in the display's format");
    const std::size_t rowBytes = format.RowBytes(w);
    const std::size_t imageBytes = rowBytes * static_cast<std::size_t>(h);
    const auto bytesPerPixel = static_cast<std::size_t>(BytesPerPixel(format.Format()));

    // The root is at most 32767 pixels either way, so the area fits the
    // protocol's 16-bit fields.
    const auto rx = static_cast<std::int16_t>(x);
    const auto ry = static_cast<std::int16_t>(y);
    const auto rw = static_cast<std::uint16_t>(w);
    const auto rh = static_cast<std::uint16_t>(h);
    const std::uint32_t allPlanes = ~0u;

    const std::uint8_t* pixels = nullptr;
    XcbPtr<xcb_get_image_reply_t> plain;
    if (const ShmSegment* segment = SegmentFor(imageBytes, format, display)) {
        const auto reply = WaitReply(connection_,
                                     xcb_shm_get_image(connection_, screen_->root, rx, ry, rw, rh, allPlanes,
                                                       XCB_IMAGE_FORMAT_Z_PIXMAP, segment->Id(), 0),
                                     xcb_shm_get_image_reply, "MIT-SHM GetImage");
        if (reply->size < imageBytes)
            throw std::runtime_error("MIT-SHM GetImage delivered a short image");
        pixels = segment->Data();
    } else {
        plain = WaitReply(connection_,
                          xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, screen_->root, rx, ry, rw, rh,
                                        allPlanes),
                          xcb_get_image_reply, "GetImage");
        if (static_cast<std::size_t>(xcb_get_image_data_length(plain.get())) < imageBytes)
            throw std::runtime_error("GetImage delivered a short image");
        pixels = xcb_get_image_data(plain.get());
    }

    for (std::int32_t row = 0; row < h; ++row) {
        std::uint8_t* out = target.Row(targetY + row) + targetX * static_cast<std::ptrdiff_t>(bytesPerPixel);
        const std::uint8_t* in = pixels + static_cast<std::size_t>(row) * rowBytes;
        if (format.Converts())
            format.ConvertRow(in, out, w);
        else
            std::memcpy(out, in, static_cast<std::size_t>(w) * bytesPerPixel);
    }
}

const ShmSegment* XcbScreenSource::SegmentFor(
    std::size_t bytes, const RootImageFormat& format, const DisplayInfo& display)
{
    if (!shmUsable_)
        return nullptr;
    if (segment_ && segment_->Size() >= bytes)
        return segment_.get();
    segment_.reset();
    // Room for the whole primary display, so that grabs of any size up to
    // it reuse the one segment.
    const std::size_t displayBytes = format.RowBytes(display.Width) * static_cast<std::size_t>(display.Height);
    try {
        segment_ = std::make_unique<ShmSegment>(connection_, std::max(bytes, displayBytes));
    } catch (const std::exception&) {
        // A server that cannot share our memory still answers GetImage.
        shmUsable_ = false;
        return nullptr;
    }
    return segment_.get();
}

} // namespace zorvend
