// A 256 KiB tmpfs as a tested program's current directory, to fill up or make read-only.

#pragma once

#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

namespace zorvend::test {

// A 256 KiB file system (tmpfs) as the current directory of one program
// under test. The program runs in a mount namespace of its own, so the file
// system goes away with it whatever happens to the test; the test reaches
// it through /proc/<pid>/root. Mounting needs root.
bool CanMountSmallFileSystem();

// The command line that mounts the file system on `mountPoint`, an empty
// directory, and runs `command` there.
std::vector<std::string> OnSmallFileSystem(
    const std::filesystem::path& mountPoint, const std::vector<std::string>& command);

// Where the test reaches the small file system of `program`, once mounted.
std::filesystem::path SmallFileSystemOf(pid_t program, const std::filesystem::path& mountPoint);

// Fills the file system with one file, `filler`, until no byte more fits.
void FillUp(const std::filesystem::path& directory);

// Makes the program's small file system on `mountPoint` read-only or writable again.
void MakeReadOnly(pid_t program, const std::filesystem::path& mountPoint, bool readOnly);

} // namespace zorvend::test
