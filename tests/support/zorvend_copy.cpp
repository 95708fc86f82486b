// A copy of the built Zorvend, its entry and the desktop program it loads, where a session's user can run it.

#include "support/zorvend_copy.h"

#include "app/desktop_entry.h"

#include <filesystem>

namespace zorvend::test {

namespace fs = std::filesystem;

std::string CopyZorvend(const std::string& zorvend, const std::string& directory)
{
    const fs::path entry = fs::path(directory) / "bin" / "zorvend";
    const fs::path desktop = (entry.parent_path() / kDesktopProgramPath).lexically_normal();
    fs::create_directories(entry.parent_path());
    fs::create_directories(desktop.parent_path());
    fs::copy_file(zorvend, entry);
    fs::copy_file((fs::path(zorvend).parent_path() / kDesktopProgramPath).lexically_normal(), desktop);
    return entry;
}

} // namespace zorvend::test
