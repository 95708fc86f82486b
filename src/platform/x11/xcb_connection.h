// A connection to the X server of our own, and the screen that $DISPLAY names.

#pragma once

#include <xcb/xcb.h>

namespace zorvend {

// A connection to an X server of our own, closed when the object goes away.
class XcbConnection {
public:
    // Connects to `display`, or to $DISPLAY when it is null; throws when
    // that fails.
    explicit XcbConnection(const char* display = nullptr);
    ~XcbConnection();
    XcbConnection(const XcbConnection&) = delete;
    XcbConnection& operator=(const XcbConnection&) = delete;

    xcb_connection_t* Get() const { return connection_; }
    // The screen that the display name chose.
    int ScreenNumber() const { return screenNumber_; }

private:
    xcb_connection_t* connection_ = nullptr;
    int screenNumber_ = 0;
};

// Screen number `number` of the connection's setup; throws when there is none.
xcb_screen_t* ScreenOf(xcb_connection_t* connection, int number);

// The number of the X screen that $DISPLAY names, which is the one Qt's
// xcb platform opens.
int DisplayScreenNumber();

} // namespace zorvend
