// Screenshot files on Windows: created new, never replacing, removed when a write falls short.

#pragma once

#include "core/output_files.h"

namespace zorvend {

// Screenshot files on a Windows file system: created new, never replacing
// anything, and removed again when the write fails or falls short.
class Win32OutputFiles final : public OutputFiles {
public:
    CreateOutcome CreateNewFile(const std::u16string& name, std::span<const std::uint8_t> bytes) override;
};

} // namespace zorvend
