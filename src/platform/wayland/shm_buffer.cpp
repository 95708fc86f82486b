// A Wayland wl_shm buffer in a sealed memfd of its own, busy until the compositor releases it.

#include "platform/wayland/shm_buffer.h"

#include "core/errors.h"
#include "platform/posix/file_descriptor.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace zorvend {

ShmBuffer::ShmBuffer(wl_shm* shm, std::int32_t width, std::int32_t height, std::int32_t stride, std::uint32_t format)
    : width_(width), height_(height), stride_(stride), size_(static_cast<std::size_t>(stride) * height)
{
    const FileDescriptor file(memfd_create("zorvend-buffer", MFD_CLOEXEC | MFD_ALLOW_SEALING));
    if (file.Get() < 0 || ftruncate(file.Get(), static_cast<off_t>(size_)) != 0)
        throw OutOfResourcesError();
    // The compositor maps the same memory: it must not shrink under it.
    fcntl(file.Get(), F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_SEAL);
    // Its pages made at once: page by page, as the first paint or copy
    // touches them, they cost a fault each (2048 at 1920x1080), which took
    // longer than the paint itself.
    void* data = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, file.Get(), 0);
    if (data == MAP_FAILED)
        throw OutOfResourcesError();
    data_ = static_cast<std::uint8_t*>(data);
    wl_shm_pool* pool = wl_shm_create_pool(shm, file.Get(), static_cast<std::int32_t>(size_));
    buffer_.reset(wl_shm_pool_create_buffer(pool, 0, width, height, stride, format));
    // The buffer keeps the pool's memory.
    wl_shm_pool_destroy(pool);
    static constexpr wl_buffer_listener listener{.release = HandleRelease};
    wl_buffer_add_listener(buffer_.get(), &listener, this);
}

ShmBuffer::~ShmBuffer()
{
    buffer_.reset();
    munmap(data_, size_);
}

void ShmBuffer::HandleRelease(void* data, wl_buffer*)
{
    static_cast<ShmBuffer*>(data)->busy_ = false;
}

} // namespace zorvend
