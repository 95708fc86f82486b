// A connection to the X server of our own, and the screen that $DISPLAY names.

#include "platform/x11/xcb_connection.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace zorvend {

XcbConnection::XcbConnection(const char* display)
{
    connection_ = xcb_connect(display, &screenNumber_);
    // xcb_connect never returns null: a failed connection is an object in
    // an error state that still has to be freed.
    if (const int error = xcb_connection_has_error(connection_)) {
        xcb_disconnect(connection_);
        throw std::runtime_error("Cannot connect to the X display (XCB error " + std::to_string(error) + ")");
    }
}

XcbConnection::~XcbConnection()
{
    xcb_disconnect(connection_);
}

xcb_screen_t* ScreenOf(xcb_connection_t* connection, int number)
{
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; it.rem > 0; ++i, xcb_screen_next(&it)) {
        if (i == number)
            return it.data;
    }
    throw std::runtime_error("The X display has no screen " + std::to_string(number));
}

int DisplayScreenNumber()
{
    char* host = nullptr;
    int display = 0;
    int screen = 0;
    if (!xcb_parse_display(nullptr, &host, &display, &screen))
        return 0;
    std::free(host);
    return screen;
}

} // namespace zorvend
