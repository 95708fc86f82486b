// The sentence that tells the user why a screenshot was not saved, from the error's reason.

#pragma once

#include <exception>
#include <string>

namespace zorvend {

// The one sentence that tells the user why a screenshot was not saved, such
// as "Screenshot not saved: no space left on device.": the reason the error
// gives, without a file's path. Null for an error that says nothing.
std::string FailureNotice(const std::exception* error);

} // namespace zorvend
