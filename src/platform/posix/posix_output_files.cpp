// Screenshot files on a POSIX file system: created exclusively, written whole or removed.

#include "platform/posix/posix_output_files.h"

#include "core/errors.h"
#include "platform/posix/file_descriptor.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zorvend {
namespace {

// UTF-8 of a UTF-16 name; an unpaired surrogate becomes U+FFFD.
std::string ToUtf8(const std::u16string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        else if (c >= 0xD800 && c <= 0xDFFF)
            c = 0xFFFD;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | c >> 6);
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | c >> 12);
            out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | c >> 18);
            out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
            out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// The current directory ending in "/", or nothing when it cannot be read.
std::string CurrentDirectory()
{
    std::error_code error;
    std::string dir = std::filesystem::current_path(error).string();
    if (error)
        return {};
    if (!dir.ends_with('/'))
        dir += '/';
    return dir;
}

// The name as the user would look for it: relative names against the
// current directory.
std::string FullPath(const std::string& path)
{
    return path.starts_with('/') ? path : CurrentDirectory() + path;
}

// Writes all of `bytes`, normally in a single write; a write the kernel cuts
// short is continued. Returns 0, or the errno of the failure.
int WriteAll(int fd, std::span<const std::uint8_t> bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (written == 0)
            return EIO;
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return 0;
}

} // namespace

PosixOutputFiles::PosixOutputFiles(const std::string& directory) : directory_(FullPath(directory))
{
    if (!directory_.ends_with('/'))
        directory_ += '/';
}

CreateOutcome PosixOutputFiles::CreateNewFile(const std::u16string& name, std::span<const std::uint8_t> bytes)
{
    const std::string path = directory_ + ToUtf8(name);
    // Exclusive: an existing file, or a link planted under the name, is never
    // written through or replaced.
    FileDescriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!file.Open()) {
        if (errno == EEXIST)
            return CreateOutcome::NameTaken;
        const int error = errno;
        throw FileCreateError(FullPath(path), std::strerror(error));
    }

    int error = WriteAll(file.Get(), bytes);
    if (!file.Close() && error == 0)
        error = errno;
    if (error != 0) {
        // A truncated screenshot is worse than none.
        ::unlink(path.c_str());
        throw FileWriteError(FullPath(path), std::strerror(error));
    }
    return CreateOutcome::Written;
}

std::optional<std::string> OutputDirectoryProblem(const std::string& directory)
{
    struct stat status { };
    if (::stat(directory.c_str(), &status) != 0)
        return std::strerror(errno);
    if (!S_ISDIR(status.st_mode))
        return std::strerror(ENOTDIR);
    // Creating a file takes write and search permission on the directory.
    if (::faccessat(AT_FDCWD, directory.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
        return std::strerror(errno);
    return std::nullopt;
}

} // namespace zorvend
