// Screenshot files on Windows: created new, never replacing, removed when a write falls short.

#include "platform/windows/win32_output_files.h"

#include "core/errors.h"
#include "platform/windows/win32_text.h"

#include <limits>
#include <utility>

#include "platform/windows/windows_api.h"

namespace zorvend {
namespace {

// The name as the user would look for it: relative names against the
// current directory.
std::string FullPath(const std::u16string& name)
{
    const DWORD size = GetFullPathNameW(Wide(name), 0, nullptr, nullptr);
    if (size == 0)
        return Utf8(name);
    std::u16string full(size, u'\0');
    const DWORD length = GetFullPathNameW(Wide(name), size, reinterpret_cast<wchar_t*>(full.data()), nullptr);
    if (length == 0 || length >= size)
        return Utf8(name);
    full.resize(length);
    return Utf8(full);
}

// Closes the handle on every path; Close() reports the result once.
class FileHandle {
public:
    explicit FileHandle(HANDLE handle) : handle_(handle) {}
    ~FileHandle()
    {
        if (handle_ != INVALID_HANDLE_VALUE)
            CloseHandle(handle_);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    HANDLE Get() const { return handle_; }
    bool Close() { return CloseHandle(std::exchange(handle_, INVALID_HANDLE_VALUE)) != 0; }

private:
    HANDLE handle_;
};

} // namespace

CreateOutcome Win32OutputFiles::CreateNewFile(const std::u16string& name, std::span<const std::uint8_t> bytes)
{
    // CREATE_NEW: an existing file is never truncated or replaced. No sharing
    // while it is written.
    FileHandle file(CreateFileW(Wide(name), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.Get() == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        // A directory of that name refuses with "access denied"; it is as
        // taken as a file.
        if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ||
            GetFileAttributesW(Wide(name)) != INVALID_FILE_ATTRIBUTES)
            return CreateOutcome::NameTaken;
        throw FileCreateError(FullPath(name), SystemMessage(error));
    }

    DWORD error = ERROR_SUCCESS;
    if (bytes.size() > std::numeric_limits<DWORD>::max()) {
        error = ERROR_FILE_TOO_LARGE;
    } else if (!bytes.empty()) {
        DWORD written = 0;
        if (!WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr))
            error = GetLastError();
        else if (written != bytes.size())
            error = ERROR_HANDLE_DISK_FULL;
    }
    if (!file.Close() && error == ERROR_SUCCESS)
        error = GetLastError();
    if (error != ERROR_SUCCESS) {
        // A truncated screenshot is worse than none.
        DeleteFileW(Wide(name));
        throw FileWriteError(FullPath(name), SystemMessage(error));
    }
    return CreateOutcome::Written;
}

} // namespace zorvend
