// The message box on Linux: a modal QMessageBox with one "OK" button.

#pragma once

#include "tray/message_box.h"

namespace zorvend {

// QMessageBox, modal, centred on the screen, with one "OK" button that
// Return and Escape also press.
class QtMessageBox : public MessageBox {
public:
    void Show(const std::string& caption, const std::string& text, MessageIcon icon) override;
};

} // namespace zorvend
