// The X11 grab's MIT-SHM segment: memory shared with the server that never outlives the process.

#include "platform/x11/shm_segment.h"

#include "platform/x11/xcb_reply.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <cerrno>
#include <system_error>

namespace zorvend {

ShmSegment::ShmSegment(xcb_connection_t* connection, std::size_t size) : connection_(connection), size_(size)
{
    const int id = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
    if (id < 0)
        throw std::system_error(errno, std::generic_category(), "shmget");
    // Only the server writes; we read.
    void* address = shmat(id, nullptr, SHM_RDONLY);
    if (address == reinterpret_cast<void*>(-1)) {
        const int error = errno;
        shmctl(id, IPC_RMID, nullptr);
        throw std::system_error(error, std::generic_category(), "shmat");
    }
    data_ = static_cast<const std::uint8_t*>(address);

    segment_ = xcb_generate_id(connection_);
    try {
        WaitDone(connection_, xcb_shm_attach_checked(connection_, segment_, static_cast<std::uint32_t>(id), 0),
                 "MIT-SHM Attach");
    } catch (...) {
        DetachHere();
        shmctl(id, IPC_RMID, nullptr);
        throw;
    }
    // Both sides are attached: from now on the kernel frees the segment when
    // the last of them detaches, even after a crash.
    shmctl(id, IPC_RMID, nullptr);
}

ShmSegment::~ShmSegment()
{
    xcb_shm_detach(connection_, segment_);
    xcb_flush(connection_);
    DetachHere();
}

void ShmSegment::DetachHere() noexcept
{
    shmdt(data_);
}

} // namespace zorvend
