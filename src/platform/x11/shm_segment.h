// The X11 grab's MIT-SHM segment: memory shared with the server that never outlives the process.

#pragma once

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <cstddef>
#include <cstdint>

namespace zorvend {

// A System V shared memory segment attached both here and in the X server,
// so that the server writes images straight into our memory. It is marked
// for removal as soon as both sides are attached, so it never outlives the
// process, whatever way the process ends.
class ShmSegment {
public:
    // Throws when the segment cannot be made or the server cannot attach it
    // (a remote server, or one in another IPC namespace).
    ShmSegment(xcb_connection_t* connection, std::size_t size);
    ~ShmSegment();
    ShmSegment(const ShmSegment&) = delete;
    ShmSegment& operator=(const ShmSegment&) = delete;

    xcb_shm_seg_t Id() const { return segment_; }
    const std::uint8_t* Data() const { return data_; }
    std::size_t Size() const { return size_; }

private:
    void DetachHere() noexcept;

    xcb_connection_t* connection_;
    std::size_t size_;
    const std::uint8_t* data_ = nullptr;
    xcb_shm_seg_t segment_ = 0;
};

} // namespace zorvend
