// Checked XCB requests: replies and errors freed, and failures thrown naming the request.

#pragma once

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

namespace zorvend {

// XCB allocates replies and errors with malloc; the caller frees them.
struct FreeDeleter {
    void operator()(void* p) const noexcept { std::free(p); }
};
template <typename T>
using XcbPtr = std::unique_ptr<T, FreeDeleter>;

// Waits for the reply to `cookie`. A failed request or a broken connection
// throws, naming `request`.
template <typename Reply, typename Cookie>
XcbPtr<Reply> WaitReply(xcb_connection_t* connection, Cookie cookie,
                        Reply* (*replyOf)(xcb_connection_t*, Cookie, xcb_generic_error_t**), const char* request)
{
    xcb_generic_error_t* rawError = nullptr;
    XcbPtr<Reply> reply(replyOf(connection, cookie, &rawError));
    const XcbPtr<xcb_generic_error_t> error(rawError);
    if (error)
        throw std::runtime_error(std::string(request) + " failed with X error " + std::to_string(error->error_code));
    if (!reply)
        throw std::runtime_error(std::string(request) + " got no reply: the X connection is broken");
    return reply;
}

// Waits for a checked request without a reply to be carried out.
inline void WaitDone(xcb_connection_t* connection, xcb_void_cookie_t cookie, const char* request)
{
    const XcbPtr<xcb_generic_error_t> error(xcb_request_check(connection, cookie));
    if (error)
        throw std::runtime_error(std::string(request) + " failed with X error " + std::to_string(error->error_code));
    if (xcb_connection_has_error(connection))
        throw std::runtime_error(std::string(request) + " failed: the X connection is broken");
}

} // namespace zorvend
