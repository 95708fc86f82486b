// Where finished screenshots go: a new file, never replacing one, written whole or not at all.

#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace zorvend {

enum class CreateOutcome {
    Written,   // the file was created and holds the bytes
    NameTaken, // something already has that name; nothing was touched
};

// Where finished screenshots go: the platform's file system.
class OutputFiles {
public:
    virtual ~OutputFiles() = default;

    // Creates `name` (a relative name is taken against the directory the
    // files go to) only if nothing of that name exists, never replacing or
    // following anything, writes `bytes` into it with one write and closes
    // it. Throws FileCreateError when the file cannot be created, and
    // FileWriteError when writing or closing fails or falls short, after
    // removing the partial file.
    virtual CreateOutcome CreateNewFile(const std::u16string& name, std::span<const std::uint8_t> bytes) = 0;
};

} // namespace zorvend
