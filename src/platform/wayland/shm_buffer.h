// A Wayland wl_shm buffer in a sealed memfd of its own, busy until the compositor releases it.

#pragma once

#include "platform/wayland/wayland_connection.h"

#include <cstddef>
#include <cstdint>

namespace zorvend {

// A wl_shm buffer in memory of its own (a sealed memfd, mapped here):
// width x height pixels of `format`, `stride` bytes a row. Busy from its
// attachment until the compositor releases it.
class ShmBuffer {
public:
    // Throws OutOfResourcesError when the memory cannot be had.
    ShmBuffer(wl_shm* shm, std::int32_t width, std::int32_t height, std::int32_t stride, std::uint32_t format);
    ~ShmBuffer();
    ShmBuffer(const ShmBuffer&) = delete;
    ShmBuffer& operator=(const ShmBuffer&) = delete;

    wl_buffer* Handle() const { return buffer_.get(); }
    std::int32_t Width() const { return width_; }
    std::int32_t Height() const { return height_; }
    std::int32_t Stride() const { return stride_; }
    std::uint8_t* Data() const { return data_; }
    std::uint32_t* Row(std::int32_t y) const { return reinterpret_cast<std::uint32_t*>(data_ + y * stride_); }

    bool Busy() const { return busy_; }
    // Marks the buffer as handed to the compositor.
    void Attached() { busy_ = true; }

private:
    static void HandleRelease(void* data, wl_buffer* buffer);

    std::int32_t width_;
    std::int32_t height_;
    std::int32_t stride_;
    std::size_t size_;
    std::uint8_t* data_ = nullptr;
    Proxy<wl_buffer> buffer_;
    bool busy_ = false;
};

} // namespace zorvend
