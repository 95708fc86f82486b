// A capture log that keeps its lines, for tests.

#pragma once

#include "capture/capture_log.h"

#include <string>
#include <vector>

namespace zorvend::test {

// A capture log that keeps its lines.
class RecordingLog : public CaptureLog {
public:
    void CaptureFailed(const std::string& line) override { lines.push_back(line); }
    std::vector<std::string> lines;
};

} // namespace zorvend::test
