// A 256 KiB tmpfs as a tested program's current directory, to fill up or make read-only.

#include "support/small_file_system.h"

#include "support/child_process.h"

#include <cerrno>
#include <fcntl.h>
#include <stdexcept>
#include <sys/statvfs.h>
#include <unistd.h>

namespace zorvend::test {
namespace {

// 256 × 1024 = 262144 bytes; both the mount's size option and the check in SmallFileSystemOf use
// it.
constexpr unsigned long long kSize = 256 * 1024;

} // namespace

bool CanMountSmallFileSystem()
{
    return geteuid() == 0;
}

std::vector<std::string> OnSmallFileSystem(
    const std::filesystem::path& mountPoint, const std::vector<std::string>& command)
{
    // unshare gives sh a mount namespace of its own; in `sh -c` the mount point becomes $0 and
    // `command` becomes "$@", so mountPoint /m and command {"zorvend"} mount the tmpfs on /m, cd
    // there and exec zorvend in sh's place.
    std::vector<std::string> argv{"unshare", "--mount", "sh", "-c",
        "mount -t tmpfs -o size=" + std::to_string(kSize) + " zorvend-test \"$0\" && cd \"$0\" && exec \"$@\"",
        mountPoint.string()};
    argv.insert(argv.end(), command.begin(), command.end());
    return argv;
}

std::filesystem::path SmallFileSystemOf(pid_t program, const std::filesystem::path& mountPoint)
{
    // The program's view of the mount point through its root, as /proc/42/root/m for pid 42 and
    // /m.
    const std::filesystem::path seen =
        std::filesystem::path("/proc") / std::to_string(program) / "root" / mountPoint.relative_path();
    // Waits until the total size statvfs reports there equals 256 KiB, which tells the tmpfs apart
    // from the directory beneath it.
    const bool mounted = WaitUntil([&] {
        struct statvfs fs { };
        return statvfs(seen.c_str(), &fs) == 0 && static_cast<unsigned long long>(fs.f_blocks) * fs.f_frsize == kSize;
    });
    if (!mounted)
        throw std::runtime_error("the small file system was not mounted");
    return seen;
}

// Writes 4096-byte blocks until write returns 0 or fails; running out of space (ENOSPC) is the
// expected end, any other error throws.
void FillUp(const std::filesystem::path& directory)
{
    const std::string path = (directory / "filler").string();
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        throw std::runtime_error("cannot create " + path);
    const std::vector<char> block(4096, 'x');
    ssize_t written = 0;
    while ((written = write(fd, block.data(), block.size())) > 0) { }
    // errno is saved before close, which may change it.
    const int error = errno;
    close(fd);
    if (written < 0 && error != ENOSPC)
        throw std::runtime_error("filling " + path + " failed");
}

void MakeReadOnly(pid_t program, const std::filesystem::path& mountPoint, bool readOnly)
{
    // nsenter joins the program's mount namespace and its root, so `mountPoint` names the same
    // place the program sees, and remounts it ro or rw; a non-zero exit throws.
    const CommandResult r = RunCommand({"nsenter", "--target", std::to_string(program), "--mount", "--root", "mount", "-o",
        readOnly ? "remount,ro" : "remount,rw", mountPoint.string()});
    if (r.exitCode != 0)
        throw std::runtime_error("remounting " + mountPoint.string() + " failed");
}

} // namespace zorvend::test
