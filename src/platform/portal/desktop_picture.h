// A picture of the desktop for the frozen frame, and where the frozen frame gets one.

#pragma once

#include <QImage>
#include <QRect>
#include <QString>

#include <functional>

namespace zorvend {

// A picture of the desktop, or why there is none. `Area` is the logical
// area of the desktop it shows; empty: the whole desktop.
struct DesktopPicture {
    QImage Picture;
    QString Problem;
    QRect Area;
};

// What pictures the desktop for the frozen frame: the Screenshot portal, or
// KWin's own screenshot interface.
class DesktopPictureSource {
public:
    virtual ~DesktopPictureSource() = default;

    // Asks for a picture of the desktop as it is now, and runs `taken` with
    // it, or with the problem, once from the event loop.
    virtual void Take(std::function<void(const DesktopPicture&)> taken) = 0;
};

} // namespace zorvend
