// The clipboard as a capture hands it the screenshot: the platform's owner of the clipboard.

#pragma once

#include "core/clipboard/clipboard_picture.h"

namespace zorvend {

// The clipboard a saved screenshot is copied to, as the platform serves it.
class ShotClipboard {
public:
    virtual ~ShotClipboard() = default;
    // Makes `picture` the clipboard's content, served by Zorvend until
    // another program takes the clipboard, when it is freed; the picture
    // held before is freed now. Throws when the clipboard cannot be taken.
    virtual void Hold(ClipboardPicture picture) = 0;
};

} // namespace zorvend
