#pragma once

#include "core/rect.h"

#include <xcb/xcb.h>

#include <vector>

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
// others are left alone.
class KeptWindowContents {
public:
    // Redirects the windows on Qt's `connection` that show on `area` of the
    // root (root coordinates). Make it before the overlay maps: it keeps what
    // the screen shows then. Keeps nothing when the server has no Composite
    // extension.
    KeptWindowContents(xcb_connection_t* connection, xcb_window_t root, const Rect& area);
    // Ends the redirection; make the overlay unmap first.
    ~KeptWindowContents();
    KeptWindowContents(const KeptWindowContents&) = delete;
    KeptWindowContents& operator=(const KeptWindowContents&) = delete;

    // How many windows are kept.
    std::size_t Count() const { return windows_.size(); }

private:
    xcb_connection_t* connection_;
    std::vector<xcb_window_t> windows_;
};

} // namespace zorvend
