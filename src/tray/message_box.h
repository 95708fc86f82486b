// The modal box with one "OK" button that the tray controller and the error box show.

#pragma once

#include <string>

namespace zorvend {

enum class MessageIcon { None, Error };

// A modal box with one "OK" button; returns when the user dismisses it.
// Texts are UTF-8.
class MessageBox {
public:
    virtual ~MessageBox() = default;
    virtual void Show(const std::string& caption, const std::string& text, MessageIcon icon) = 0;
};

} // namespace zorvend
