// Boxes on Windows: a task dialog or message box with one "OK" button, owned by the active window.

#pragma once

#include "tray/message_box.h"

#include "platform/windows/windows_api.h"

namespace zorvend {

// Modal boxes with one "OK" button: a task dialog when version 6 of the
// common controls is in use (the manifest asks for it), else a plain
// message box; the error box is always a message box with the error icon.
// A box belongs to the active window, else to `fallbackOwner`: an owned box
// has no taskbar button of its own and goes with its owner.
class Win32MessageBox final : public MessageBox {
public:
    explicit Win32MessageBox(HWND fallbackOwner = nullptr) : fallbackOwner_(fallbackOwner) {}
    void Show(const std::string& caption, const std::string& text, MessageIcon icon) override;

private:
    HWND fallbackOwner_;
};

} // namespace zorvend
