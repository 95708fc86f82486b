// The X shape of the opaque overlay: see-through pixels left out, opaque ones put back.

#pragma once

#include "overlay/layering.h"

#include <xcb/xcb.h>

namespace zorvend {

// The bounding shape of a window that shows only its opaque pixels.
class WindowShape {
public:
    // `connection` must outlive the object.
    explicit WindowShape(xcb_connection_t* connection);

    // False when the server has no SHAPE extension: the window then shows
    // every pixel, the see-through ones too.
    bool Available() const { return available_; }

    // Changes `window`'s shape: the opaque pixels are put back first, then
    // the see-through ones left out; no other pixel changes at any time.
    void Update(xcb_window_t window, const ShapeChanges& changes) const;

private:
    xcb_connection_t* connection_;
    bool available_;
};

} // namespace zorvend
