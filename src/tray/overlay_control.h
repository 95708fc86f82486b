// The selection overlay as the tray controller drives it: frame reset, shown or hidden.

#pragma once

namespace zorvend {

// The selection overlay as the tray controller drives it.
class OverlayControl {
public:
    virtual ~OverlayControl() = default;
    // Shrinks the selection frame to its 1 x 1 speck out of the way.
    virtual void ResetFrame() = 0;
    // Showing a shown overlay changes nothing: it is neither raised nor activated.
    virtual void SetVisible(bool visible) = 0;
    virtual bool Visible() const = 0;
};

} // namespace zorvend
