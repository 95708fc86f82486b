// The Wayland overlay's buffers: which buffer to paint, what it lacks, and what the surface is told changed.
#include "platform/wayland/buffer_pool.h"

#include <algorithm>

namespace zorvend {

namespace {

// More damaged rectangles than this are painted as the one that holds them all.
// A move of a drag damages up to eight bands, and a buffer carries those of
// the moves since it was last painted: merged, they would be the whole frame.
constexpr std::size_t kMostDamageRects = 32;
// Buffers a shown overlay may hold: one on screen, one being painted, and
// one more while the compositor is slow to release.
constexpr std::size_t kMostBuffers = 3;

Rect Bounding(const std::vector<Rect>& rects)
{
    std::int32_t left = rects.front().Left, top = rects.front().Top;
    std::int32_t right = left + rects.front().Width, bottom = top + rects.front().Height;
    for (const Rect& r : rects) {
        left = std::min(left, r.Left);
        top = std::min(top, r.Top);
        right = std::max(right, r.Left + r.Width);
        bottom = std::max(bottom, r.Top + r.Height);
    }
    return Rect{left, top, right - left, bottom - top};
}

} // namespace

BufferPool::BufferPool(WaylandConnection& connection, std::int32_t width, std::int32_t height)
    : connection_(connection),
      releases_(wl_display_create_queue(connection.Display())),
      width_(width),
      height_(height),
      pending_{Rect{0, 0, width, height}}
{
}

void BufferPool::Damage(const Rect& area)
{
    pending_.push_back(area);
    for (Buffer& buffer : buffers_)
        buffer.Damage.push_back(area);
}

BufferPool::Buffer& BufferPool::FreeBuffer()
{
    const auto free = [this] {
        return std::any_of(buffers_.begin(), buffers_.end(), [](const Buffer& b) { return !b.Pixels->Busy(); });
    };
    connection_.DispatchPending(releases_.get());
    if (!free() && buffers_.size() >= kMostBuffers)
        connection_.WaitUntil(free, releases_.get());
    for (Buffer& buffer : buffers_)
        if (!buffer.Pixels->Busy())
            return buffer;
    auto pixels = std::make_unique<ShmBuffer>(connection_.Shm(), width_, height_, width_ * 4, WL_SHM_FORMAT_ARGB8888);
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(pixels->Handle()), releases_.get());
    buffers_.push_back(Buffer{std::move(pixels), {Rect{0, 0, width_, height_}}});
    return buffers_.back();
}

void BufferPool::Attach(wl_surface* surface, const std::function<void(const Canvas& canvas)>& paint)
{
    Buffer& buffer = FreeBuffer();
    ShmBuffer& pixels = *buffer.Pixels;
    if (buffer.Damage.size() > kMostDamageRects)
        buffer.Damage = {Bounding(buffer.Damage)};
    for (const Rect& area : buffer.Damage)
        paint(Canvas{area, pixels.Row(area.Top) + area.Left, pixels.Stride() / 4});
    buffer.Damage.clear();
    wl_surface_attach(surface, pixels.Handle(), 0, 0);
    if (pending_.size() > kMostDamageRects)
        pending_ = {Bounding(pending_)};
    for (const Rect& area : pending_)
        wl_surface_damage_buffer(surface, area.Left, area.Top, area.Width, area.Height);
    pending_.clear();
    pixels.Attached();
}

} // namespace zorvend
