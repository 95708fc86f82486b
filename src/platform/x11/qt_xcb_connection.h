// Qt's own X connection, on which it reads every event; null off Qt's xcb platform.

#pragma once

#include <QGuiApplication>

#include <xcb/xcb.h>

namespace zorvend {

// Qt's own connection to the X server, on which it reads every event of the
// program. Null before the application object exists and off Qt's xcb
// platform: under the offscreen one the X11 interface exists, but without a
// connection.
inline xcb_connection_t* QtXcbConnection()
{
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

} // namespace zorvend
