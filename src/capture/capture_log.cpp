// Where a failed capture says so: one line on standard error, so no lost screenshot is silent.

#include "capture/capture_log.h"

#include <cstdio>

namespace zorvend {

void StandardErrorLog::CaptureFailed(const std::string& line)
{
    std::fprintf(stderr, "%s\n", line.c_str());
}

} // namespace zorvend
