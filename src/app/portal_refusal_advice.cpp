// What to tell the user when the desktop's Screenshot portal cancels, chosen per desktop.

#include "app/portal_refusal_advice.h"

namespace zorvend {

namespace {

bool Names(std::string_view desktops, std::string_view wanted)
{
    while (!desktops.empty()) {
        const std::size_t end = desktops.find(':');
        if (desktops.substr(0, end) == wanted)
            return true;
        if (end == std::string_view::npos)
            break;
        desktops.remove_prefix(end + 1);
    }
    return false;
}

} // namespace

std::string CancelledScreenshotAdvice(std::string_view currentDesktop)
{
    if (Names(currentDesktop, "KDE"))
        return "KDE Plasma's screenshot portal cancels when ~/Pictures is missing or the screen is busy: create "
               "~/Pictures, or start Zorvend as installed, so that KWin grants it the screen's picture itself";
    return {};
}

} // namespace zorvend
