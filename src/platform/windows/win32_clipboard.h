// The clipboard on Windows: the screenshot as CF_DIB and "PNG", made when a program pastes.

#pragma once

#include "capture/shot_clipboard.h"
#include "platform/windows/win32_window.h"

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/windows/windows_api.h"

namespace zorvend {

// The clipboard as Windows programs paste pictures: CF_DIB, from which
// Windows makes CF_BITMAP and CF_DIBV5, and the registered format "PNG",
// both promised with delayed rendering and made from the JPEG stream when a
// program first asks. A hidden window owns the clipboard; when another
// program empties it, the picture is freed. When Zorvend ends while it owns
// the clipboard, both formats are made, so that the screenshot can still be
// pasted.
class Win32Clipboard final : public ShotClipboard {
public:
    Win32Clipboard();
    ~Win32Clipboard() override;
    Win32Clipboard(const Win32Clipboard&) = delete;
    Win32Clipboard& operator=(const Win32Clipboard&) = delete;

    // Throws when the clipboard cannot be opened (another program holds it
    // open) or emptied.
    void Hold(ClipboardPicture picture) override;
    // Whether a picture of Zorvend's is the clipboard's content.
    bool Holding() const { return picture_.has_value(); }

private:
    // Puts `format`'s bytes on the opened clipboard; false when they cannot be made.
    bool Render(UINT format);
    void RenderAll();

    HiddenWindow owner_;
    const UINT pngFormat_;
    std::optional<ClipboardPicture> picture_;
};

} // namespace zorvend
