// libjpeg's fatal errors brought back to the caller, and its messages dropped, for the writer and the reader.

#include "core/jpeg/libjpeg_errors.h"

namespace zorvend {
namespace {

[[noreturn]] void JumpOnFatalError(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<LibjpegErrors::JumpingManager*>(cinfo->err)->jump, 1);
}

void DiscardMessage(j_common_ptr, int) { }
void DiscardOutput(j_common_ptr) { }

} // namespace

LibjpegErrors::LibjpegErrors()
{
    jpeg_std_error(&manager_.pub);
    manager_.pub.error_exit = JumpOnFatalError;
    manager_.pub.emit_message = DiscardMessage;
    manager_.pub.output_message = DiscardOutput;
}

} // namespace zorvend
