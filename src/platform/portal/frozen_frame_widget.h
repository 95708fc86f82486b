// The frozen-frame overlay's window: the screen's picture taken at the trigger, with the overlay blended over it.
#pragma once

#include "platform/qt/overlay_widget.h"

#include <QImage>

class QScreen;

namespace zorvend {

// The overlay widget of the frozen-frame overlay, full screen on one screen.
// It shows the picture of the screen taken at the trigger with the overlay
// blended over it, as a compositor would blend the live overlay over the
// live screen.
class FrozenFrameWidget final : public OverlayWidget {
public:
    // `frame` is the screen's picture at its physical size.
    FrozenFrameWidget(SelectionOverlay& overlay, QImage frame, QScreen* screen);

    const QImage& Frame() const { return frame_; }

    // Marks `area`, in physical pixels, for the next paint.
    void Invalidate(const QRect& area);

private:
    QRect PictureRect() const override { return frame_.rect(); }
    void Paint(QPainter& painter, const std::vector<QRect>& areas) override;

    QImage frame_;
};

} // namespace zorvend
