// A copy of the built Zorvend, its entry and the desktop program it loads, where a session's user can run it.

#pragma once

#include <string>

namespace zorvend::test {

// Copies the entry `zorvend` and the desktop program beside it into
// `directory`, laid out as installed (bin/, lib/zorvend/); returns the
// copied entry's path.
std::string CopyZorvend(const std::string& zorvend, const std::string& directory);

} // namespace zorvend::test
