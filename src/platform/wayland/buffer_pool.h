// The Wayland overlay's buffers: the sheet's wl_shm buffers and the damage each of them lacks.
#pragma once

#include "core/rect.h"
#include "overlay/canvas.h"
#include "platform/wayland/shm_buffer.h"
#include "platform/wayland/wayland_connection.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace zorvend {

// The buffers of a surface of width x height ARGB8888 pixels: a buffer
// handed back by the compositor is repainted only where the surface changed
// since that buffer was last painted, and the surface is told only what
// changed since its last commit. At most three buffers: one on screen, one
// being painted, and one more while the compositor is slow to release.
// Their releases come on an event queue of the pool's own, so that a wait
// for one, in the middle of a capture, runs no other handler: the pointer's
// events wait until the capture has ended.
class BufferPool {
public:
    BufferPool(WaylandConnection& connection, std::int32_t width, std::int32_t height);
    BufferPool(const BufferPool&) = delete;
    BufferPool& operator=(const BufferPool&) = delete;

    // `area`, within the surface, changed; at first the whole surface has.
    void Damage(const Rect& area);
    // Whether anything changed since the last attachment.
    bool Damaged() const { return !pending_.empty(); }
    // Brings a free buffer up to date, `paint` filling each part it lacks,
    // and attaches it to `surface` with what changed since the last
    // attachment; the caller commits. Waits for the compositor to release a
    // buffer when all of them are busy.
    void Attach(wl_surface* surface, const std::function<void(const Canvas& canvas)>& paint);

private:
    struct Buffer {
        std::unique_ptr<ShmBuffer> Pixels;
        // What it lacks, in buffer pixels.
        std::vector<Rect> Damage;
    };

    // A buffer the compositor does not hold, made when there is none.
    Buffer& FreeBuffer();

    WaylandConnection& connection_;
    Proxy<wl_event_queue> releases_;
    std::int32_t width_;
    std::int32_t height_;
    std::vector<Buffer> buffers_;
    // What changed since the last attachment, in buffer pixels.
    std::vector<Rect> pending_;
};

} // namespace zorvend
