// The error box: an escaped error's text shown in a box, so the event loop never sees it.

#pragma once

#include "tray/message_box.h"

#include <exception>
#include <string>
#include <string_view>

namespace zorvend {

// The text of the error box: the message, with "." added when its last
// character comes after "." in the character set. Works on UTF-8 as on
// UTF-16: any byte of a multi-byte character is above ".".
std::string ErrorBoxText(std::string_view message);

// Shows the error box (the application title as caption, the error icon)
// for the exception being handled. Call it only inside a catch block.
void ShowErrorBox(MessageBox& messages);

// Runs an event handler. An error escaping it is shown in the error box
// and the program goes on: the loop must never see an exception.
template <typename Handler>
void RunHandler(MessageBox& messages, Handler&& handler)
{
    try {
        handler();
    } catch (...) {
        ShowErrorBox(messages);
    }
}

} // namespace zorvend
