#pragma once

#include <QImage>
#include <QString>

#include <functional>

namespace zorvend {

class DesktopPortal;

// The whole desktop as the Screenshot portal pictured it, or why there is
// no picture.
struct DesktopPicture {
    QImage Picture;
    QString Problem;
};

// Screenshots through org.freedesktop.portal.Screenshot, without a dialog of
// the desktop's own (interactive=false). The first may still show the
// desktop's permission dialog.
class ScreenshotPortal {
public:
    explicit ScreenshotPortal(DesktopPortal& portal) : portal_(portal) { }

    // Asks for a picture of the whole desktop and runs `taken` with it once
    // the desktop answers. The picture is read from the file the desktop
    // wrote, which is removed then: Zorvend keeps only its own JPEG files.
    void Take(std::function<void(const DesktopPicture&)> taken);

private:
    DesktopPortal& portal_;
};

} // namespace zorvend
