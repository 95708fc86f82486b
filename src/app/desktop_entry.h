// The entry's side of the desktop program: its file beside the entry, and the function it runs.

#pragma once

#include "app/command_line.h"

namespace zorvend {

// The desktop program's file, relative to the directory of the entry's
// executable (bin/ and lib/zorvend/desktop/ of one installation or build
// tree; a folder of its own, so that Debian packages call no ldconfig for it).
inline constexpr char kDesktopProgramPath[] = "../lib/zorvend/desktop/zorvend-desktop.so";
// Its function that runs Zorvend as `commandLine` asks; returns the exit status.
inline constexpr char kRunDesktopName[] = "zorvend_run_desktop";
using RunDesktop = int(const CommandLine& commandLine, const char* programPath);

} // namespace zorvend

extern "C" zorvend::RunDesktop zorvend_run_desktop;
