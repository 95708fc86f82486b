// The Wayland screen grab: the overlay's output through wlroots screencopy, without the pointer.

#include "platform/wayland/screencopy_source.h"

#include "core/errors.h"
#include "platform/wayland/layer_overlay_window.h"
#include "platform/wayland/screencopy_pixels.h"
#include "platform/wayland/screencopy_region.h"
#include "platform/wayland/shm_buffer.h"
#include "platform/wayland/wayland_connection.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>

namespace zorvend {

namespace {

// The output's wl_output.transform is taken as an OutputTransform as it is.
static_assert(static_cast<std::int32_t>(OutputTransform::Turned90) == WL_OUTPUT_TRANSFORM_90 &&
    static_cast<std::int32_t>(OutputTransform::Turned270) == WL_OUTPUT_TRANSFORM_270 &&
    static_cast<std::int32_t>(OutputTransform::Flipped) == WL_OUTPUT_TRANSFORM_FLIPPED &&
    static_cast<std::int32_t>(OutputTransform::Flipped270) == WL_OUTPUT_TRANSFORM_FLIPPED_270);

// One screencopy frame: what the compositor offers, then the copy.
struct CopyFrame {
    std::optional<std::uint32_t> Format;
    std::uint32_t Width = 0;
    std::uint32_t Height = 0;
    std::uint32_t Stride = 0;
    bool Described = false;
    bool YInverted = false;
    bool Ready = false;
    bool Failed = false;
};

bool Readable(std::uint32_t format)
{
    return format == WL_SHM_FORMAT_XRGB8888 || format == WL_SHM_FORMAT_ARGB8888 || format == WL_SHM_FORMAT_XBGR8888 ||
        format == WL_SHM_FORMAT_ABGR8888;
}

void HandleBuffer(void* data, zwlr_screencopy_frame_v1* frame, std::uint32_t format, std::uint32_t width,
    std::uint32_t height, std::uint32_t stride)
{
    auto& copy = *static_cast<CopyFrame*>(data);
    if (!Readable(format) || copy.Format)
        return;
    copy.Format = format;
    copy.Width = width;
    copy.Height = height;
    copy.Stride = stride;
    // Before version 3 the shm buffer is the only description there is.
    if (zwlr_screencopy_frame_v1_get_version(frame) < 3)
        copy.Described = true;
}

void HandleFlags(void* data, zwlr_screencopy_frame_v1*, std::uint32_t flags)
{
    static_cast<CopyFrame*>(data)->YInverted = (flags & ZWLR_SCREENCOPY_FRAME_V1_FLAGS_Y_INVERT) != 0;
}

void HandleReady(void* data, zwlr_screencopy_frame_v1*, std::uint32_t, std::uint32_t, std::uint32_t)
{
    static_cast<CopyFrame*>(data)->Ready = true;
}

void HandleFailed(void* data, zwlr_screencopy_frame_v1*)
{
    static_cast<CopyFrame*>(data)->Failed = true;
}

void HandleBufferDone(void* data, zwlr_screencopy_frame_v1*)
{
    static_cast<CopyFrame*>(data)->Described = true;
}

constexpr zwlr_screencopy_frame_v1_listener kFrameListener{
    .buffer = HandleBuffer,
    .flags = HandleFlags,
    .ready = HandleReady,
    .failed = HandleFailed,
    .damage = [](void*, zwlr_screencopy_frame_v1*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) {},
    .linux_dmabuf = [](void*, zwlr_screencopy_frame_v1*, std::uint32_t, std::uint32_t, std::uint32_t) {},
    .buffer_done = HandleBufferDone,
};

// The copy's own event queue, and the screencopy manager as seen from it:
// the frame made through that view sends its events to the queue.
struct QueueDeleter {
    void operator()(wl_event_queue* queue) const { wl_event_queue_destroy(queue); }
};
using EventQueue = std::unique_ptr<wl_event_queue, QueueDeleter>;
struct WrapperDeleter {
    void operator()(zwlr_screencopy_manager_v1* wrapper) const { wl_proxy_wrapper_destroy(wrapper); }
};
using ManagerOnQueue = std::unique_ptr<zwlr_screencopy_manager_v1, WrapperDeleter>;

// Copies `width` pixels in the compositor's format, `across` bytes apart, to
// a row of Bgrx8888.
void CopyRow(
    const std::uint8_t* from, std::ptrdiff_t across, std::uint8_t* to, std::int32_t width, std::uint32_t format)
{
    if (format == WL_SHM_FORMAT_XRGB8888 || format == WL_SHM_FORMAT_ARGB8888) {
        // 0xXXRRGGBB little-endian is blue, green, red, unused in memory.
        if (across == 4) {
            std::memcpy(to, from, static_cast<std::size_t>(width) * 4);
            return;
        }
        for (std::int32_t x = 0; x < width; ++x, from += across, to += 4)
            std::memcpy(to, from, 4);
        return;
    }
    for (std::int32_t x = 0; x < width; ++x, from += across, to += 4) {
        to[0] = from[2];
        to[1] = from[1];
        to[2] = from[0];
        to[3] = 0xFF;
    }
}

} // namespace

ScreencopySource::ScreencopySource(WaylandConnection& connection, LayerOverlayWindow& window)
    : connection_(connection), window_(window)
{
}

DisplayInfo ScreencopySource::PrimaryDisplay()
{
    const OverlayPlacement placement = window_.Place();
    return DisplayInfo{placement.PixelWidth(), placement.PixelHeight(), PixelFormat::Bgrx8888};
}

void ScreencopySource::CopyRect(const DisplayInfo&, const Rect& area, Bitmap& target)
{
    const OverlayPlacement placement = window_.Place();
    const Rect onOutput = Intersect(area, Rect{0, 0, placement.PixelWidth(), placement.PixelHeight()});
    if (IsEmpty(onOutput)) {
        target.FillWhite(Rect{0, 0, area.Width, area.Height});
        return;
    }
    // White beyond the output, around the part the copy fills.
    const std::int32_t targetX = onOutput.Left - area.Left;
    const std::int32_t targetY = onOutput.Top - area.Top;
    const std::int32_t copiedRight = targetX + onOutput.Width;
    const std::int32_t copiedBottom = targetY + onOutput.Height;
    target.FillWhite(Rect{0, 0, area.Width, targetY});
    target.FillWhite(Rect{0, copiedBottom, area.Width, area.Height - copiedBottom});
    target.FillWhite(Rect{0, targetY, targetX, onOutput.Height});
    target.FillWhite(Rect{copiedRight, targetY, area.Width - copiedRight, onOutput.Height});

    // The frame's and the buffer's events come on a queue of their own, so
    // that waiting for them handles nothing else: input and the overlay's
    // events wait in the connection's queue until the capture is over, as
    // X11's wait in the X server's.
    const EventQueue queue(wl_display_create_queue(connection_.Display()));
    const ManagerOnQueue screencopy(
        static_cast<zwlr_screencopy_manager_v1*>(wl_proxy_create_wrapper(connection_.Screencopy())));
    if (!queue || !screencopy)
        throw OutOfResourcesError();
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(screencopy.get()), queue.get());

    // An upright output gives the logical units around the rectangle. A
    // turned or flipped one gives its whole buffer: compositors differ in
    // which part of the buffer a region of it is (wlroots 0.15 turns it the
    // wrong way at 90 and 270 degrees).
    const auto transform = static_cast<OutputTransform>(placement.Output->Transform);
    Proxy<zwlr_screencopy_frame_v1> frame;
    // The rectangle in the picture the copy shows.
    Rect shown = onOutput;
    if (transform == OutputTransform::Normal) {
        const ScreencopyRegion region =
            RegionCovering(onOutput, placement.Factor, placement.LogicalWidth, placement.LogicalHeight);
        frame.reset(
            zwlr_screencopy_manager_v1_capture_output_region(screencopy.get(), 0, placement.Output->Handle.get(),
                region.Logical.Left, region.Logical.Top, region.Logical.Width, region.Logical.Height));
        shown.Left = region.OffsetX;
        shown.Top = region.OffsetY;
    } else {
        frame.reset(zwlr_screencopy_manager_v1_capture_output(screencopy.get(), 0, placement.Output->Handle.get()));
    }

    CopyFrame copy;
    zwlr_screencopy_frame_v1_add_listener(frame.get(), &kFrameListener, &copy);
    connection_.WaitUntil([&] { return copy.Described || copy.Failed; }, queue.get());
    if (copy.Failed || !copy.Format || copy.Stride < copy.Width * 4)
        throw std::runtime_error("the compositor offers no screen copy in a known format");
    ScreencopyBuffer buffer{static_cast<std::int32_t>(copy.Width), static_cast<std::int32_t>(copy.Height),
        static_cast<std::int32_t>(copy.Stride), transform};
    if (shown.Left + shown.Width > buffer.ShownWidth() || shown.Top + shown.Height > buffer.ShownHeight())
        throw std::runtime_error("the compositor's screen copy is smaller than the selection");

    const ShmBuffer pixels(connection_.Shm(), buffer.Width, buffer.Height, buffer.Stride, *copy.Format);
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(pixels.Handle()), queue.get());
    zwlr_screencopy_frame_v1_copy(frame.get(), pixels.Handle());
    connection_.WaitUntil([&] { return copy.Ready || copy.Failed; }, queue.get());
    if (copy.Failed)
        throw std::runtime_error("the compositor failed to copy the screen");

    buffer.YInverted = copy.YInverted;
    const PixelWalk walk = WalkShownArea(buffer, shown);
    for (std::int32_t y = 0; y < shown.Height; ++y)
        CopyRow(pixels.Data() + walk.First + y * walk.Down, walk.Across,
            target.Row(targetY + y) + static_cast<std::ptrdiff_t>(targetX) * 4, shown.Width, *copy.Format);
}

} // namespace zorvend
