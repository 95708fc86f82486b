// libjpeg's fatal errors brought back to the caller, and its messages dropped, for the writer and the reader.

#pragma once

#include <csetjmp>
#include <cstdio> // jpeglib.h uses FILE and size_t without including their headers

#include <jpeglib.h>

namespace zorvend {

// libjpeg reports a fatal error by calling error_exit, which must not
// return. Throwing a C++ exception from there would unwind libjpeg's C
// frames, which works only where the library happens to carry unwind tables;
// longjmp is the exit libjpeg is written for. So error_exit jumps back to the
// setjmp in Guarded, and the caller throws from there. Between the two lie
// only libjpeg's frames and ours that hold nothing with a destructor, which
// keeps the jump sound in C++. Warnings and trace messages are dropped: they
// are of no use to anyone here.
class LibjpegErrors {
public:
    LibjpegErrors();
    LibjpegErrors(const LibjpegErrors&) = delete;
    LibjpegErrors& operator=(const LibjpegErrors&) = delete;

    // For the `err` of a compression or decompression object.
    jpeg_error_mgr* Manager() { return &manager_.pub; }
    // libjpeg's code of the fatal error that ended the last step.
    int Code() const { return manager_.pub.msg_code; }

    // Runs `step`, which calls into libjpeg; false when a fatal error ended
    // it. `step` must hold nothing with a destructor while it calls libjpeg:
    // a fatal error jumps straight out of it.
    template <typename Step>
    bool Guarded(const Step& step)
    {
        if (setjmp(manager_.jump) != 0)
            return false;
        step();
        return true;
    }

    struct JumpingManager {
        jpeg_error_mgr pub; // first: libjpeg sees only this part
        std::jmp_buf jump;
    };

private:
    JumpingManager manager_{};
};

} // namespace zorvend
