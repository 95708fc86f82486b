#include "capture/capture_log.h"

#include <cstdio>

namespace zorvend {

void StandardErrorLog::CaptureFailed(const std::string& line)
{
    std::fprintf(stderr, "%s\n", line.c_str());
}

} // namespace zorvend
