// What to tell the user when the desktop's Screenshot portal cancels, chosen per desktop.

#pragma once

#include <string>
#include <string_view>

namespace zorvend {

// The advice that follows "the desktop's screenshot was cancelled" on the
// desktop `currentDesktop` names ($XDG_CURRENT_DESKTOP, a colon-separated
// list): on KDE Plasma, whose portal (5.27) cancels by itself when
// ~/Pictures is missing or the screen is busy, what to do about it; empty
// where a cancel is the user's own answer.
std::string CancelledScreenshotAdvice(std::string_view currentDesktop);

} // namespace zorvend
