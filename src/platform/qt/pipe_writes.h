// Bytes written into other programs' pipes from the loop, as fast as each reader takes them.

#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <vector>

class QSocketNotifier;

namespace zorvend {

// Writes in progress into pipes that other programs read (a paste from the
// clipboard): each goes on whenever its pipe takes more, so that a slow or
// stalled reader holds up neither the loop nor the other writes. A reader
// that goes away ends its write (no SIGPIPE). Unfinished writes are dropped,
// their pipes closed, when the object goes.
class PipeWrites {
public:
    PipeWrites();
    ~PipeWrites();
    PipeWrites(const PipeWrites&) = delete;
    PipeWrites& operator=(const PipeWrites&) = delete;

    // Takes `fd`, writes `bytes` into it and closes it.
    void Start(int fd, std::vector<std::uint8_t> bytes);
    // Writes not finished yet.
    std::size_t Pending() const { return writes_.size(); }

private:
    struct Write;
    // Writes what the pipe takes now; false when the write is over.
    static bool Continue(Write& write);

    std::list<Write> writes_;
};

} // namespace zorvend
