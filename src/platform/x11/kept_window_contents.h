// Without a compositor, the server keeps the pixels of windows under the overlay (Composite).

#pragma once

#include "core/rect.h"
#include "platform/x11/xcb_connection.h"

#include <xcb/xcb.h>

#include <memory>
#include <vector>

class QSocketNotifier;

namespace zorvend {

// Without a compositor, the pixels of a window that the overlay covers are
// gone: when the overlay's shape later opens a hole over them, the server
// asks the window's program to paint them again, and until that program
// has done so (a moment later, on its own schedule) the screen shows stale
// pixels there, which a grab would take.
//
// While an object of this class lives, the server keeps them instead: the
// top-level windows showing on an area are redirected (Composite,
// automatically), so each keeps its own pixels, the server paints every hole
// from them the moment it opens, and a grab of the root sees them as they
// are, since the server brings the root up to date before it reads it.
// Coming up copies each window's pixels once; going copies them back, so no
// program is asked to repaint anything. Windows that are wholly hidden by
// others are left alone. A window mapped while the object lives is kept
// too: under the overlay it shows nothing, so its program paints it only
// into what the server keeps.
//
// It works on a connection apart from Qt's (the caller's, made once), whose
// map notifications Qt's event loop hands to it.
class KeptWindowContents {
public:
    // Redirects the windows that show on `area` of `root` (root
    // coordinates), `overlay` aside, through `connection`, which must
    // outlive the object. Make it before the overlay maps: it keeps what the
    // screen shows then. Keeps nothing when the server has no Composite
    // extension.
    KeptWindowContents(XcbConnection& connection, xcb_window_t root, const Rect& area, xcb_window_t overlay);
    // Ends the redirection; make the overlay unmap first.
    ~KeptWindowContents();
    KeptWindowContents(const KeptWindowContents&) = delete;
    KeptWindowContents& operator=(const KeptWindowContents&) = delete;

private:
    // Redirects the windows showing on the area that are not kept yet.
    void KeepShowingWindows();
    // Reads the notifications that came; keeps what a map brought.
    void TakeEvents();

    xcb_connection_t* connection_;
    xcb_window_t root_;
    Rect area_;
    xcb_window_t overlay_;
    std::vector<xcb_window_t> windows_;
    std::unique_ptr<QSocketNotifier> mapsNotifier_;
};

} // namespace zorvend
