// The sentence that tells the user why a screenshot was not saved, from the error's reason.

#include "capture/failure_notice.h"

#include "core/errors.h"
#include "core/fixed_behaviour.h"

#include <new>

namespace zorvend {
namespace {

std::string Reason(const std::exception* error)
{
    if (const auto* fileError = dynamic_cast<const FileError*>(error))
        return fileError->SystemMessage();
    if (dynamic_cast<const std::bad_alloc*>(error))
        return "out of memory";
    return error ? error->what() : "";
}

bool IsAsciiUpper(char c)
{
    return c >= 'A' && c <= 'Z';
}

bool IsAsciiLower(char c)
{
    return c >= 'a' && c <= 'z';
}

} // namespace

std::string FailureNotice(const std::exception* error)
{
    std::string reason = Reason(error);
    // One full stop at the end, whatever the system's message ends with.
    while (!reason.empty() &&
        (reason.back() == '.' || reason.back() == ' ' || reason.back() == '\r' || reason.back() == '\n'))
        reason.pop_back();
    if (reason.empty())
        reason = "unknown error";
    // The rest of a sentence: a capitalised first word in lower case ("No
    // space left" gives "no space left"), a word in capitals as it is ("JPEG").
    if (reason.size() > 1 && IsAsciiUpper(reason[0]) && IsAsciiLower(reason[1]))
        reason[0] = static_cast<char>(reason[0] - 'A' + 'a');
    return kNotSavedNoticeStart + reason + ".";
}

} // namespace zorvend
