// The frozen-frame overlay's window: the screen's picture taken at the trigger, with the overlay blended over it.
#include "platform/portal/frozen_frame_widget.h"

#include "overlay/layering.h"
#include "overlay/selection_overlay.h"

#include <QPainter>
#include <QScreen>

namespace zorvend {

FrozenFrameWidget::FrozenFrameWidget(SelectionOverlay& overlay, QImage frame, QScreen* screen)
    : OverlayWidget(overlay), frame_(std::move(frame))
{
    setScreen(screen);
    setGeometry(screen->geometry());
}

void FrozenFrameWidget::Invalidate(const QRect& area)
{
    update(LogicalCover(area));
}

void FrozenFrameWidget::Paint(QPainter& painter, const std::vector<QRect>& areas)
{
    for (const QRect& area : areas) {
        // The overlay paints its own colours; each is then shown over the
        // frozen screen as the live overlay is shown over the live one.
        // Every pixel is opaque (alpha 255): the sheet covers the screen, and
        // compositors, screenshots and screen casts take the alpha as it is.
        QImage shown(area.size(), QImage::Format_RGB32);
        const Canvas canvas{Rect{area.x(), area.y(), area.width(), area.height()},
            reinterpret_cast<std::uint32_t*>(shown.bits()), shown.bytesPerLine() / 4};
        Overlay().Paint(canvas);
        for (int y = 0; y < area.height(); ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(shown.scanLine(y));
            const auto* screen = reinterpret_cast<const std::uint32_t*>(frame_.constScanLine(area.y() + y)) + area.x();
            for (int x = 0; x < area.width(); ++x)
                row[x] = 0xFF000000u | ShownOver(row[x] & 0xFFFFFF, screen[x]);
        }
        shown.setDevicePixelRatio(devicePixelRatioF());
        painter.drawImage(LogicalPlace(area).topLeft(), shown);
    }
}

} // namespace zorvend
