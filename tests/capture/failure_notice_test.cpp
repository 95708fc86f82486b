// Tests of the failure notice: the system's reason as one sentence, without the file's path.

#include "capture/failure_notice.h"

#include "core/errors.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

namespace zorvend::test {
namespace {

// The notice is one sentence: the system's reason without the file's path,
// starting in lower case unless it starts with a word in capitals, ending
// in one full stop.
TEST(FailureNotice, IsTheReasonAsOneSentenceWithoutThePath)
{
    const struct {
        std::exception_ptr error;
        const char* notice;
    } cases[] = {
        {std::make_exception_ptr(FileWriteError("/home/u/14.12.2025(9.05.07).jpg", "No space left on device")),
            "Screenshot not saved: no space left on device."},
        {std::make_exception_ptr(FileCreateError("/media/u/16.12.2025(9.05.07).jpg", "Read-only file system")),
            "Screenshot not saved: read-only file system."},
        // Windows' messages end in a full stop of their own.
        {std::make_exception_ptr(FileWriteError("C:\\Users\\u\\a.jpg", "There is not enough space on the disk.")),
            "Screenshot not saved: there is not enough space on the disk."},
        // A translated message keeps its own letters.
        {std::make_exception_ptr(FileWriteError("/home/u/a.jpg", "Диск полностью заполнен.")),
            "Screenshot not saved: Диск полностью заполнен."},
        {std::make_exception_ptr(JpegError(42)), "Screenshot not saved: JPEG error #42."},
        {std::make_exception_ptr(OutOfResourcesError()), "Screenshot not saved: out of system resources."},
        {std::make_exception_ptr(std::bad_alloc()), "Screenshot not saved: out of memory."},
        {std::make_exception_ptr(std::runtime_error("")), "Screenshot not saved: unknown error."},
    };
    for (const auto& c : cases) {
        try {
            std::rethrow_exception(c.error);
        } catch (const std::exception& e) {
            EXPECT_EQ(FailureNotice(&e), c.notice);
        }
    }
    EXPECT_EQ(FailureNotice(nullptr), "Screenshot not saved: unknown error.");
}

} // namespace
} // namespace zorvend::test
