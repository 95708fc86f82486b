// The frozen-frame grab: the primary screen's pixels from the picture taken at the trigger.

#include "platform/portal/frozen_frame_source.h"

#include "platform/portal/frozen_frame_window.h"
#include "platform/portal/screen_picture.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace zorvend {

DisplayInfo FrozenFrameSource::PrimaryDisplay()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        throw std::runtime_error("no screen");
    const QSize size = PhysicalSize(*screen);
    return DisplayInfo{size.width(), size.height(), PixelFormat::Bgrx8888};
}

void FrozenFrameSource::CopyRect(const DisplayInfo&, const Rect& area, Bitmap& target)
{
    const QImage frame = window_.Frame();
    if (frame.isNull())
        throw std::runtime_error("the overlay shows no picture of the screen");
    target.FillWhite(Rect{0, 0, area.Width, area.Height});
    // Format_RGB32 is BGRX in memory, as the bitmap's format.
    const QRect inside = QRect(area.Left, area.Top, area.Width, area.Height).intersected(frame.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        std::memcpy(target.Row(y - area.Top) + 4 * (inside.left() - area.Left),
            frame.constScanLine(y) + 4 * inside.left(), 4 * static_cast<std::size_t>(inside.width()));
}

} // namespace zorvend
