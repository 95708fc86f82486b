// Screenshot files on a POSIX file system: created exclusively, written whole or removed.

#pragma once

#include "core/output_files.h"

#include <optional>
#include <string>

namespace zorvend {

// Screenshot files on a POSIX file system. Names are converted from UTF-16 to
// UTF-8; files get mode 0666 less the umask.
class PosixOutputFiles final : public OutputFiles {
public:
    // Files in the current directory.
    PosixOutputFiles() = default;
    // Files in `directory`; a relative one is taken against the current
    // directory now.
    explicit PosixOutputFiles(const std::string& directory);

    CreateOutcome CreateNewFile(const std::u16string& name, std::span<const std::uint8_t> bytes) override;

private:
    // Absolute and ending in "/", or empty for the current directory.
    std::string directory_;
};

// Why screenshots cannot be created in `directory`: the system's text for a
// directory that does not exist, is not a directory or may not be written
// by this process; nothing when they can.
std::optional<std::string> OutputDirectoryProblem(const std::string& directory);

} // namespace zorvend
