// The primary screen's part of the portal's picture of the whole desktop, in physical pixels.

#pragma once

#include <QImage>
#include <QRect>
#include <QSize>

class QScreen;

namespace zorvend {

// The screen's size in physical pixels.
QSize PhysicalSize(const QScreen& screen);

// The part of `desktop`, a picture of the whole desktop whose logical area
// is `desktopArea`, that shows the screen at `screenArea` (logical too), as
// a picture of `size` physical pixels in QImage::Format_RGB32 (a 32-bit
// BGRX bitmap in memory): the desktop picture's own pixels, white where it
// falls short. With one screen, that is the picture itself.
QImage ScreenPicture(const QImage& desktop, const QRect& desktopArea, const QRect& screenArea, const QSize& size);

} // namespace zorvend
