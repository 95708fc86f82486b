// Where a failed capture says so: one line on standard error, so no lost screenshot is silent.

#pragma once

#include <string>

namespace zorvend {

// Where a capture that failed says so: a lost screenshot is never silent.
class CaptureLog {
public:
    virtual ~CaptureLog() = default;
    // One line of text, without the line end.
    virtual void CaptureFailed(const std::string& line) = 0;
};

// Writes each line to standard error.
class StandardErrorLog final : public CaptureLog {
public:
    void CaptureFailed(const std::string& line) override;
};

} // namespace zorvend
