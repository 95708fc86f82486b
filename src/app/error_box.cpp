// The error box: an escaped error's text shown in a box, so the event loop never sees it.

#include "app/error_box.h"

#include "core/fixed_behaviour.h"

namespace zorvend {

std::string ErrorBoxText(std::string_view message)
{
    std::string text(message);
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.')
        text += '.';
    return text;
}

void ShowErrorBox(MessageBox& messages)
{
    std::string message;
    try {
        throw;
    } catch (const std::exception& e) {
        message = e.what();
    } catch (...) {
        message = kUnknownErrorText;
    }
    messages.Show(kBoxCaption, ErrorBoxText(message), MessageIcon::Error);
}

} // namespace zorvend
