// The primary screen's part of the portal's picture of the whole desktop, in physical pixels.

#include "platform/portal/screen_picture.h"

#include <QPainter>
#include <QScreen>

#include <cmath>

namespace zorvend {

QSize PhysicalSize(const QScreen& screen)
{
    return (QSizeF(screen.geometry().size()) * screen.devicePixelRatio()).toSize();
}

QImage ScreenPicture(const QImage& desktop, const QRect& desktopArea, const QRect& screenArea, const QSize& size)
{
    // A picture of the screen alone (KWin's): its own pixels, not copied
    // where they are in the format already.
    if (desktopArea == screenArea && desktop.size() == size)
        return desktop.convertToFormat(QImage::Format_RGB32);
    QImage screen(size, QImage::Format_RGB32);
    screen.fill(Qt::white);
    // The desktop picture is in physical pixels: as many per logical unit as
    // its width says.
    const double scale = desktopArea.width() > 0 ? double(desktop.width()) / desktopArea.width() : 1.0;
    const QPoint origin(static_cast<int>(std::lround((screenArea.x() - desktopArea.x()) * scale)),
        static_cast<int>(std::lround((screenArea.y() - desktopArea.y()) * scale)));
    QPainter painter(&screen);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QPoint(0, 0), desktop, QRect(origin, size));
    return screen;
}

} // namespace zorvend
