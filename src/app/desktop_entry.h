// The entry's side of the desktop program: its file beside the entry, and the function it runs.

#pragma once

#include "app/command_line.h"

namespace zorvend {

// The desktop program's file, relative to the directory of the entry's
// executable (bin/ and lib/zorvend/ of one installation or build tree).
inline constexpr char kDesktopProgramPath[] = "../lib/zorvend/zorvend-desktop.so";
// Its function that runs Zorvend as `commandLine` asks; returns the exit status.
inline constexpr char kRunDesktopName[] = "zorvend_run_desktop";
using RunDesktop = int(const CommandLine& commandLine, const char* programPath);

} // namespace zorvend

extern "C" zorvend::RunDesktop zorvend_run_desktop;
