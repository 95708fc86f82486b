// Pictures of the whole desktop through the Screenshot portal, read from its file and removed.

#pragma once

#include "platform/portal/desktop_picture.h"

#include <QString>

#include <functional>
#include <utility>

namespace zorvend {

class DesktopPortal;

// Screenshots through org.freedesktop.portal.Screenshot, without a dialog of
// the desktop's own (interactive=false). The first may still show the
// desktop's permission dialog.
class ScreenshotPortal final : public DesktopPictureSource {
public:
    // `cancelAdvice`: what to do when the desktop cancels, said after the
    // cancel (empty: nothing).
    explicit ScreenshotPortal(DesktopPortal& portal, QString cancelAdvice = {})
        : portal_(portal), cancelAdvice_(std::move(cancelAdvice))
    {
    }

    // Asks for a picture of the whole desktop and runs `taken` with it once
    // the desktop answers. The picture is read from the file the desktop
    // wrote, which is removed then: Zorvend keeps only its own JPEG files.
    void Take(std::function<void(const DesktopPicture&)> taken) override;

private:
    DesktopPortal& portal_;
    QString cancelAdvice_;
};

} // namespace zorvend
